// XML documents written through libxml2's text writer, which does the
// escaping; every text is first made fit for XML (XmlText), so that nothing
// a file holds can make the document one a reader rejects.
#ifndef BBKCONV_TOOLS_XML_WRITER_H_
#define BBKCONV_TOOLS_XML_WRITER_H_

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace bbkconv {
namespace tools {

class XmlWriter {
 public:
  // Writes an indented UTF-8 document to out, which must outlive the
  // object; ok() is false when the writer could not be made.
  explicit XmlWriter(FILE* out);
  ~XmlWriter();
  XmlWriter(const XmlWriter&) = delete;
  XmlWriter& operator=(const XmlWriter&) = delete;

  // Element names are written as given (a prefix included); texts and
  // attribute values are any bytes. After a failure the calls do nothing.
  void Start(const char* name);
  void End();
  void Attribute(const char* name, std::string_view value);
  // <name>text</name>
  void Element(const char* name, std::string_view text);

  // Closes every open element and flushes. False when any step failed or
  // out reports a write error.
  bool Finish();
  bool ok() const { return ok_; }

 private:
  struct Handle;
  void Check(int result) { ok_ = ok_ && result >= 0; }

  FILE* out_;
  std::unique_ptr<Handle> handle_;
  bool ok_ = false;
};

// value with digits decimals, "%.*f", and "-0" written as "0" so that a
// coordinate never reads as negative zero.
std::string Decimal(double value, int digits);

// Decimal(value, digits) without trailing zeros after the point, nor the
// point itself when nothing follows it: 36, 36.5.
std::string ShortDecimal(double value, int digits);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_XML_WRITER_H_
