/*
 * Converts UTF-8 to the environment's character set in two passes. The text is first decoded to
 * code points, with bad input replaced and the length limited in UTF-16 units; then each code
 * point goes through iconv alone and is appended while it fits whole. Converting one character at
 * a time lets a single unsupported one become "?" without disturbing its neighbours.
 */
#include "platform/local_text.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace bbkconv {
namespace {

constexpr char32_t kReplacementCharacter = 0xFFFD;

// The empty locale name makes newlocale read the environment, and the process locale stays as it
// is. The fallback is the C locale's name for ASCII. The name is copied into a string before
// freelocale, since it may belong to the locale object.
std::string EnvironmentCodeSet() {
  locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
  if (locale == static_cast<locale_t>(0)) return "ANSI_X3.4-1968";
  std::string code_set = nl_langinfo_l(CODESET, locale);
  freelocale(locale);
  return code_set.empty() ? "ANSI_X3.4-1968" : code_set;
}

// Owns one iconv descriptor; a copy would close it twice. A code set unknown to iconv leaves the
// handle invalid, which the caller must check before get().
class IconvHandle {
 public:
  explicit IconvHandle(const std::string& to_code)
      : handle_(iconv_open(to_code.c_str(), "UTF-32LE")) {}
  ~IconvHandle() {
    if (valid()) iconv_close(handle_);
  }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;

  bool valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return handle_; }

 private:
  iconv_t handle_;
};

// Decodes one UTF-8 sequence at text; an invalid or cut sequence yields the
// replacement character and consumes one byte.
char32_t DecodeUtf8(const unsigned char*& text) {
  const unsigned char lead = *text;
  int length = 0;
  char32_t code = 0;
  if (lead < 0x80) {
    ++text;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
  } else {
    // A stray continuation byte, C0 or C1 (only overlong forms) or a lead above F4 (beyond
    // U+10FFFF).
    ++text;
    return kReplacementCharacter;
  }
  // E2 82 AC gives 0x2, 0x82, then 0x20AC. A cut sequence stops at the terminating NUL, which is
  // no continuation byte, so nothing beyond it is read.
  for (int i = 1; i < length; ++i) {
    const unsigned char next = text[i];
    if ((next & 0xC0) != 0x80) {
      ++text;
      return kReplacementCharacter;
    }
    code = (code << 6) | (next & 0x3F);
  }
  // Two-byte forms need no overlong test because their leads start at C2. E0 80 AF decodes to
  // 0x2F, below 0x800, and is refused; its three bytes then yield three replacement characters.
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  const bool surrogate = code >= 0xD800 && code <= 0xDFFF;
  if (overlong || surrogate || code > 0x10FFFF) {
    ++text;
    return kReplacementCharacter;
  }
  text += length;
  return code;
}

// The text as code points, cut so that its UTF-16 form with a NUL keeps
// within kMaxLocalTextUnits.
std::vector<char32_t> DecodeWithinUnitLimit(const char* utf8) {
  std::vector<char32_t> characters;
  size_t units = 1;  // the NUL
  const unsigned char* cursor = reinterpret_cast<const unsigned char*>(utf8);
  while (*cursor != 0) {
    const char32_t code = DecodeUtf8(cursor);
    const size_t code_units = code >= 0x10000 ? 2 : 1;
    if (units + code_units > kMaxLocalTextUnits) break;
    units += code_units;
    characters.push_back(code);
  }
  return characters;
}

// The local bytes of one character, or "?" when the code set lacks it.
std::string EncodeCharacter(iconv_t converter, char32_t code) {
  // Low byte first on any host, to match the UTF-32LE named in iconv_open.
  char input[4] = {static_cast<char>(code & 0xFF), static_cast<char>((code >> 8) & 0xFF),
                   static_cast<char>((code >> 16) & 0xFF), static_cast<char>((code >> 24) & 0xFF)};
  char output[16];
  char* in = input;
  size_t in_left = sizeof(input);
  char* out = output;
  size_t out_left = sizeof(output);
  // Returns the converter to its initial state, whatever the previous character left.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &in_left, &out, &out_left) == static_cast<size_t>(-1)) {
    return "?";
  }
  // In a stateful code set this appends the bytes that shift back to the initial state, so the
  // results can be joined.
  iconv(converter, nullptr, nullptr, &out, &out_left);
  return std::string(output, sizeof(output) - out_left);
}

}  // namespace

size_t Utf8ToLocalText(const char* utf8, char* dest, size_t dest_size) {
  if (dest_size == 0) return 0;
  dest[0] = '\0';
  const size_t capacity = std::min(dest_size, kMaxLocalTextBytes) - 1;  // room for the NUL
  IconvHandle converter(EnvironmentCodeSet());
  size_t written = 0;
  for (const char32_t code : DecodeWithinUnitLimit(utf8)) {
    const std::string bytes =
        converter.valid()
            ? EncodeCharacter(converter.get(), code)
            : (code < 0x80 ? std::string(1, static_cast<char>(code)) : std::string("?"));
    // Stops at the first character that does not fit: with capacity 4, two 3-byte characters give
    // 3 bytes, not a split second one.
    if (written + bytes.size() > capacity) break;
    std::memcpy(dest + written, bytes.data(), bytes.size());
    written += bytes.size();
  }
  dest[written] = '\0';
  return written;
}

}  // namespace bbkconv
