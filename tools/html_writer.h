// HTML (with inline SVG) written element by element into a string: every
// text and attribute value is escaped and made valid UTF-8 on its way in,
// and elements close in the order they opened, so no text from a file can
// end an element or start one.
#ifndef BBKCONV_TOOLS_HTML_WRITER_H_
#define BBKCONV_TOOLS_HTML_WRITER_H_

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace bbkconv {
namespace tools {

// One attribute: name is the tool's own constant, value any text.
struct HtmlAttribute {
  const char* name;
  std::string value;
};

// text with & < > " ' as character references, invalid UTF-8 and control
// characters (but tab and line feed) as U+FFFD: safe as element text and
// inside a quoted attribute value.
std::string EscapeHtml(std::string_view text);

// x as decimal text with at most decimals digits after the point, trailing
// zeros dropped ("12.5", "3", "-0.25"): the coordinates of a drawing.
std::string DecimalText(double x, int decimals = 1);

class HtmlWriter {
 public:
  HtmlWriter() = default;
  HtmlWriter(const HtmlWriter&) = delete;
  HtmlWriter& operator=(const HtmlWriter&) = delete;

  // <tag a="v" ...>, to be closed by Close. tag and the attribute names are
  // the tool's own constants.
  void Open(const char* tag, std::initializer_list<HtmlAttribute> attributes = {});
  void Open(const char* tag, const std::vector<HtmlAttribute>& attributes);
  // Closes the element opened last. REQUIRES: one is open.
  void Close();
  // An element without content: <tag .../> (SVG) or a void HTML element.
  void Empty(const char* tag, std::initializer_list<HtmlAttribute> attributes = {});
  void Empty(const char* tag, const std::vector<HtmlAttribute>& attributes);
  // Open, the escaped text, Close.
  void Element(const char* tag, std::initializer_list<HtmlAttribute> attributes,
               std::string_view text);
  // Escaped text.
  void Text(std::string_view text);
  // The tool's own markup, style sheet or script, unescaped: never text
  // from a file.
  void Trusted(std::string_view markup);

  // Closes what is still open and hands out the document.
  std::string Finish();

 private:
  void PutStartTag(const char* tag, const HtmlAttribute* begin, const HtmlAttribute* end,
                   bool empty);

  std::string out_;
  std::vector<const char*> open_;
};

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_HTML_WRITER_H_
