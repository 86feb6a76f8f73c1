// Texts in the fixed-size slots of the host structures the tool fills.
#ifndef BBKCONV_TOOLS_FIXED_TEXT_H_
#define BBKCONV_TOOLS_FIXED_TEXT_H_

#include <cstddef>
#include <cstring>
#include <string>

namespace bbkconv {
namespace tools {

// True when text fits a slot of size bytes with its NUL.
inline bool FitsSlot(const std::string& text, size_t size) { return text.size() < size; }

// Copies text into a slot, at most N - 1 bytes followed by a NUL.
template <size_t N>
void CopyToSlot(const std::string& text, char (&slot)[N]) {
  const size_t length = text.size() < N ? text.size() : N - 1;
  std::memcpy(slot, text.data(), length);
  slot[length] = '\0';
}

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_FIXED_TEXT_H_
