// Text building for the crash handler: appends to a fixed buffer that is
// prepared in advance, with no allocation, no locale and no stdio, so every
// function here is async-signal-safe.
#ifndef BBKCONV_CRASH_SAFE_TEXT_H_
#define BBKCONV_CRASH_SAFE_TEXT_H_

#include <cstddef>
#include <cstdint>

namespace bbkconv {

// A text in a caller-owned array of capacity bytes. Appends that do not fit
// are cut at the capacity less one; the text always ends in a NUL.
// REQUIRES: data outlives the SafeText and capacity > 0.
class SafeText {
 public:
  SafeText(char* data, std::size_t capacity);

  void Append(const char* text);
  void Append(const char* text, std::size_t length);
  void AppendChar(char c);
  // Upper-case hexadecimal, zero-padded to digits (0 gives no leading zeros).
  void AppendHex(uint64_t value, int digits);
  void AppendDecimal(uint64_t value);
  void AppendDecimalPadded(uint64_t value, int digits);
  void AppendSignedDecimal(int64_t value);
  void Clear();

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  char* data_;
  std::size_t capacity_;
  std::size_t size_;
};

// Length of a NUL-terminated text.
std::size_t SafeLength(const char* text);

}  // namespace bbkconv

#endif  // BBKCONV_CRASH_SAFE_TEXT_H_
