// Texts held in fixed-size slots of host structures.
#ifndef BBKCONV_RECORDS_FIXED_TEXT_H_
#define BBKCONV_RECORDS_FIXED_TEXT_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace bbkconv {

// The text in a slot: up to its first NUL, or the whole slot when the host
// left no NUL in it.
inline std::string_view SlotText(const char* slot, size_t slot_size) {
  const void* nul = std::memchr(slot, '\0', slot_size);
  return std::string_view(
      slot, nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - slot) : slot_size);
}

template <size_t N>
std::string_view SlotText(const char (&slot)[N]) {
  return SlotText(slot, N);
}

// Copies text into a slot, at most N - 1 bytes followed by a NUL. The empty
// text may have a null data pointer (a default string_view, an absent
// field), which memcpy must never see, even with a length of 0.
template <size_t N>
void CopyToSlot(std::string_view text, char (&slot)[N]) {
  const size_t length = text.size() < N ? text.size() : N - 1;
  if (length > 0) std::memcpy(slot, text.data(), length);
  slot[length] = '\0';
}

// A NUL-terminated text, or the empty text for null.
inline std::string TextOrEmpty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace bbkconv

#endif  // BBKCONV_RECORDS_FIXED_TEXT_H_
