/*
 * Makes byte texts fit for XML and CSV output. XmlText builds on ValidUtf8 and filters the
 * repaired copy, while CsvField only quotes and leaves invalid bytes as they are.
 */
#include "text_escape.h"

#include <cstdint>

#include "utf8_text.h"

namespace bbkconv {
namespace tools {
namespace {

bool IsDroppedControl(char c) {
  // Where char is signed, bytes from 0x80 up are negative and would count as below 0x20, which
  // would strip every multi-byte character.
  const auto u = static_cast<unsigned char>(c);
  return u < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

}  // namespace

std::string ValidUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    const size_t length = Utf8SequenceLength(text, at);
    // A bad byte costs one '?' and the scan resumes at the very next byte, so a valid sequence
    // after it survives.
    if (length == 0) {
      out.push_back('?');
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string XmlText(std::string_view text) {
  // U+FFFE and U+FFFF, the two non-characters XML bars, in UTF-8.
  constexpr std::string_view kBarred[] = {"\xEF\xBF\xBE", "\xEF\xBF\xBF"};
  const std::string valid = ValidUtf8(text);
  std::string out;
  out.reserve(valid.size());
  for (size_t at = 0; at < valid.size(); ++at) {
    const std::string_view rest = std::string_view(valid).substr(at);
    if (rest.substr(0, 3) == kBarred[0] || rest.substr(0, 3) == kBarred[1]) {
      out.push_back('?');
      // The loop's own increment steps over the third byte.
      at += 2;
    } else if (!IsDroppedControl(valid[at])) {
      out.push_back(valid[at]);
    }
  }
  return out;
}

std::string CsvField(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

}  // namespace tools
}  // namespace bbkconv
