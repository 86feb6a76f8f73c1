/*
 * Builds text in a fixed array of the caller's; every append funnels through the length-taking
 * Append, which alone enforces the capacity and restores the closing NUL.
 */
#include "crash/safe_text.h"

namespace bbkconv {

SafeText::SafeText(char* data, std::size_t capacity) : data_(data), capacity_(capacity), size_(0) {
  data_[0] = '\0';
}

void SafeText::Append(const char* text, std::size_t length) {
  // size_ stays below capacity_, which keeps a byte for the NUL: with capacity 4, "abcdef" is
  // stored as "abc".
  for (std::size_t i = 0; i < length && size_ + 1 < capacity_; ++i) data_[size_++] = text[i];
  data_[size_] = '\0';
}

void SafeText::Append(const char* text) { Append(text, SafeLength(text)); }

void SafeText::AppendChar(char c) { Append(&c, 1); }

void SafeText::AppendHex(uint64_t value, int digits) {
  char reversed[16];
  int count = 0;
  do {
    reversed[count++] = "0123456789ABCDEF"[value & 0xF];
    value >>= 4;
  } while (value != 0 && count < 16);
  for (int i = count; i < digits; ++i) AppendChar('0');
  while (count > 0) AppendChar(reversed[--count]);
}

void SafeText::AppendDecimalPadded(uint64_t value, int digits) {
  // 20 digits hold the largest uint64_t, 18446744073709551615. The digits argument is only a
  // minimum width: 5 padded to 2 gives "05", but 2024 stays "2024".
  char reversed[20];
  int count = 0;
  do {
    reversed[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = count; i < digits; ++i) AppendChar('0');
  while (count > 0) AppendChar(reversed[--count]);
}

void SafeText::AppendDecimal(uint64_t value) { AppendDecimalPadded(value, 0); }

void SafeText::AppendSignedDecimal(int64_t value) {
  if (value < 0) {
    AppendChar('-');
    // Negating as unsigned also works for the smallest int64_t, whose magnitude no int64_t can
    // hold.
    AppendDecimal(0 - static_cast<uint64_t>(value));
    return;
  }
  AppendDecimal(static_cast<uint64_t>(value));
}

void SafeText::Clear() {
  size_ = 0;
  data_[0] = '\0';
}

std::size_t SafeLength(const char* text) {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

}  // namespace bbkconv
