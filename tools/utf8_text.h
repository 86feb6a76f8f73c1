// Text from a file made safe to show: a file's texts (a terminal id, an
// input's name, an alarm's text) may hold any bytes.
#ifndef BBKCONV_TOOLS_UTF8_TEXT_H_
#define BBKCONV_TOOLS_UTF8_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace bbkconv {
namespace tools {

// The length of the well-formed UTF-8 sequence at text[at] (1 to 4), or 0
// when none begins there (the table of well-formed byte sequences of
// Unicode 3.9). REQUIRES: at < text.size().
size_t Utf8SequenceLength(std::string_view text, size_t at);

// text with each byte that does not begin a well-formed UTF-8 sequence
// (stray continuation bytes, overlong forms, surrogates, code points above
// U+10FFFF, a sequence cut short) replaced by U+FFFD.
std::string ReplaceInvalidUtf8(std::string_view text);

// As ReplaceInvalidUtf8, and each control character (U+0000 to U+001F other
// than tab, U+007F) replaced by U+FFFD too: text that can move no cursor
// and, unless keep_line_feeds, end no line.
std::string PrintableText(std::string_view text, bool keep_line_feeds = false);

// The code points of valid UTF-8 text: its width in a terminal for the
// scripts a table holds.
size_t CodePointCount(std::string_view text);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_UTF8_TEXT_H_
