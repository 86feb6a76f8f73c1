/*
 * Gathers the characters that are not line breaks into groups of four and unpacks each group
 * through one 24-bit number. The group buffer is reused without clearing, so count tells which
 * characters are current.
 */
#include "container/base64.h"

#include <array>
#include <cstdint>

namespace bbkconv {
namespace {

constexpr size_t kGroupChars = 4;
constexpr size_t kBitsPerChar = 6;
constexpr char kPadding = '=';

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

uint32_t CharValue(char c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint32_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<uint32_t>(c - 'a') + 26;
  if (c >= '0' && c <= '9') return static_cast<uint32_t>(c - '0') + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return 0;
}

// The bytes a group of count characters stands for.
size_t GroupBytes(const std::array<char, kGroupChars>& group, size_t count) {
  // Tested before the fourth character, since "QQ==" has padding in both places and must give one
  // byte, not two. The count checks keep out characters left from the previous group.
  if (count >= 3 && group[2] == kPadding) return 1;
  if (count == kGroupChars && group[3] == kPadding) return 2;
  return count * kBitsPerChar / 8;
}

void PutGroup(const std::array<char, kGroupChars>& group, size_t count, std::string* out) {
  uint32_t bits = 0;
  for (size_t i = 0; i < kGroupChars; ++i) {
    bits = (bits << kBitsPerChar) | (i < count ? CharValue(group[i]) : 0);
  }
  const size_t bytes = GroupBytes(group, count);
  // Shifts of 16, 8 and 0 take the bytes from the top down: "TWFu" packs to 0x4D616E, giving
  // "Man".
  for (size_t i = 0; i < bytes; ++i) out->push_back(static_cast<char>(bits >> (16 - 8 * i)));
}

}  // namespace

std::string Base64Decode(const char* text, size_t length, size_t* counter) {
  std::string out;
  if (text == nullptr) return out;
  out.reserve(length / kGroupChars * 3 + 3);
  std::array<char, kGroupChars> group{};
  size_t count = 0;
  for (size_t i = 0; i < length; ++i) {
    if (IsLineBreak(text[i])) continue;
    group[count++] = text[i];
    if (count == kGroupChars) {
      PutGroup(group, count, &out);
      count = 0;
    }
  }
  if (count != 0) PutGroup(group, count, &out);
  if (counter != nullptr) *counter += out.size();
  return out;
}

}  // namespace bbkconv
