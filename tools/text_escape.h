// Record texts in exported documents. The library passes texts through as
// bytes, which need not be UTF-8; XML and JSON need valid UTF-8, and XML
// also bars most control characters, so each text is made fit before a
// document writer escapes it.
#ifndef BBKCONV_TOOLS_TEXT_ESCAPE_H_
#define BBKCONV_TOOLS_TEXT_ESCAPE_H_

#include <string>
#include <string_view>

namespace bbkconv {
namespace tools {

// The text with each byte that does not start a valid UTF-8 sequence
// replaced by '?'.
std::string ValidUtf8(std::string_view text);

// ValidUtf8(text) without the characters XML 1.0 bars: control characters
// other than tab, line feed and carriage return are dropped, and U+FFFE and
// U+FFFF become '?'. The result is fit for XML character data and
// attribute values once the writer escapes it.
std::string XmlText(std::string_view text);

// A CSV field (RFC 4180): quoted, with inner quotes doubled, when it holds a
// comma, a quote, a carriage return or a line feed.
std::string CsvField(std::string_view text);

// The text of a fixed slot: the bytes before its first NUL.
template <size_t N>
std::string_view SlotView(const char (&slot)[N]) {
  size_t n = 0;
  while (n < N && slot[n] != '\0') ++n;
  return std::string_view(slot, n);
}

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_TEXT_ESCAPE_H_
