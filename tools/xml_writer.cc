#include "xml_writer.h"

#include <libxml/xmlwriter.h>

#include <new>

#include "text_escape.h"

namespace bbkconv {
namespace tools {
namespace {

const xmlChar* Xml(const char* text) { return reinterpret_cast<const xmlChar*>(text); }

// The output callback hands every byte to the stream and reports success
// even when the stream fails: the stream keeps its error for Finish, and
// libxml2 then has no I/O error of its own to print.
int PutBytes(void* context, const char* bytes, int length) {
  std::fwrite(bytes, 1, static_cast<size_t>(length), static_cast<FILE*>(context));
  return length;
}

}  // namespace

struct XmlWriter::Handle {
  xmlTextWriterPtr writer = nullptr;
  ~Handle() {
    if (writer != nullptr) xmlFreeTextWriter(writer);
  }
};

XmlWriter::XmlWriter(FILE* out) : out_(out), handle_(new (std::nothrow) Handle) {
  if (handle_ == nullptr) return;
  xmlOutputBufferPtr buffer = xmlOutputBufferCreateIO(PutBytes, nullptr, out, nullptr);
  if (buffer == nullptr) return;
  // The writer owns the buffer only once it is made.
  handle_->writer = xmlNewTextWriter(buffer);
  if (handle_->writer == nullptr) {
    xmlOutputBufferClose(buffer);
    return;
  }
  ok_ = true;
  Check(xmlTextWriterSetIndent(handle_->writer, 1));
  Check(xmlTextWriterSetIndentString(handle_->writer, Xml("  ")));
  Check(xmlTextWriterStartDocument(handle_->writer, "1.0", "UTF-8", nullptr));
}

XmlWriter::~XmlWriter() = default;

void XmlWriter::Start(const char* name) {
  if (ok_) Check(xmlTextWriterStartElement(handle_->writer, Xml(name)));
}

void XmlWriter::End() {
  if (ok_) Check(xmlTextWriterEndElement(handle_->writer));
}

void XmlWriter::Attribute(const char* name, std::string_view value) {
  if (ok_) {
    Check(xmlTextWriterWriteAttribute(handle_->writer, Xml(name), Xml(XmlText(value).c_str())));
  }
}

void XmlWriter::Element(const char* name, std::string_view text) {
  if (ok_) {
    Check(xmlTextWriterWriteElement(handle_->writer, Xml(name), Xml(XmlText(text).c_str())));
  }
}

bool XmlWriter::Finish() {
  if (ok_) Check(xmlTextWriterEndDocument(handle_->writer));
  if (ok_) Check(xmlTextWriterFlush(handle_->writer));
  return ok_ && std::fflush(out_) == 0 && std::ferror(out_) == 0;
}

std::string Decimal(double value, int digits) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.*f", digits, value);
  const std::string written = text;
  // Only zeros after a sign: the value rounded to zero.
  if (written[0] == '-' && written.find_first_not_of("-0.") == std::string::npos) {
    return written.substr(1);
  }
  return written;
}

std::string ShortDecimal(double value, int digits) {
  std::string text = Decimal(value, digits);
  if (text.find('.') == std::string::npos) return text;
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

}  // namespace tools
}  // namespace bbkconv
