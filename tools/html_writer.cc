/*
 * Builds markup by appending to one string while a stack of tag names remembers what is still
 * open. Open writes a start tag and pushes its name, Close pops the name and writes the end tag,
 * and Finish empties the stack. Text and attribute values pass through EscapeHtml; tag and
 * attribute names and Trusted markup do not.
 */
#include "html_writer.h"

#include <cmath>
#include <cstdio>

#include "utf8_text.h"

namespace bbkconv {
namespace tools {

std::string EscapeHtml(std::string_view text) {
  const std::string printable = PrintableText(text, true);
  std::string out;
  out.reserve(printable.size());
  // One pass over the input, so an ampersand added here is not escaped again; "&lt;" in the text
  // becomes "&amp;lt;" and shows as typed.
  for (char c : printable) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string DecimalText(double x, int decimals) {
  // NaN and infinity would print as words, which no coordinate can be.
  if (!std::isfinite(x)) return "0";
  char text[64];
  std::snprintf(text, sizeof(text), "%.*f", decimals, x);
  std::string s = text;
  // Without a point the zeros count: "100" must not shrink to "1".
  if (s.find('.') != std::string::npos) {
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
  }
  // -0.04 at one decimal prints "-0.0", which is stripped to "-0".
  if (s == "-0") s = "0";
  return s;
}

void HtmlWriter::PutStartTag(const char* tag, const HtmlAttribute* begin, const HtmlAttribute* end,
                             bool empty) {
  out_ += '<';
  out_ += tag;
  for (const HtmlAttribute* a = begin; a != end; ++a) {
    out_ += ' ';
    out_ += a->name;
    out_ += "=\"";
    out_ += EscapeHtml(a->value);
    out_ += '"';
  }
  out_ += empty ? "/>" : ">";
}

void HtmlWriter::Open(const char* tag, std::initializer_list<HtmlAttribute> attributes) {
  PutStartTag(tag, attributes.begin(), attributes.end(), false);
  // Only the pointer is kept, so tag must outlive the element.
  open_.push_back(tag);
}

void HtmlWriter::Open(const char* tag, const std::vector<HtmlAttribute>& attributes) {
  PutStartTag(tag, attributes.data(), attributes.data() + attributes.size(), false);
  open_.push_back(tag);
}

void HtmlWriter::Close() {
  if (open_.empty()) return;
  out_ += "</";
  out_ += open_.back();
  out_ += '>';
  open_.pop_back();
}

void HtmlWriter::Empty(const char* tag, std::initializer_list<HtmlAttribute> attributes) {
  // Nothing is pushed, so this must not be paired with Close.
  PutStartTag(tag, attributes.begin(), attributes.end(), true);
}

void HtmlWriter::Empty(const char* tag, const std::vector<HtmlAttribute>& attributes) {
  PutStartTag(tag, attributes.data(), attributes.data() + attributes.size(), true);
}

void HtmlWriter::Element(const char* tag, std::initializer_list<HtmlAttribute> attributes,
                         std::string_view text) {
  Open(tag, attributes);
  Text(text);
  Close();
}

void HtmlWriter::Text(std::string_view text) { out_ += EscapeHtml(text); }

void HtmlWriter::Trusted(std::string_view markup) { out_.append(markup); }

std::string HtmlWriter::Finish() {
  while (!open_.empty()) Close();
  std::string done;
  done.swap(out_);
  return done;
}

}  // namespace tools
}  // namespace bbkconv
