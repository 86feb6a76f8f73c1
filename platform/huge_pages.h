// Advice to the kernel that a large buffer about to be written from start to
// end be backed by huge pages where the system allows them: one fault then
// maps and zeroes a huge page (2 MiB on x86-64) instead of each 4 KiB page on
// its own, which is most of the cost of filling a fresh buffer of a day's size.
#ifndef BBKCONV_PLATFORM_HUGE_PAGES_H_
#define BBKCONV_PLATFORM_HUGE_PAGES_H_

#include <cstddef>

namespace bbkconv {

// Below this size a buffer holds at most one aligned huge page, and the
// advice is not worth its system call.
constexpr size_t kHugePageAdviceMinBytes = size_t{4} << 20;

// Advises huge pages for the whole pages inside bytes bytes at data when
// bytes is at least kHugePageAdviceMinBytes. Only advice: contents, size and
// ownership of the memory stay as they are, and a refusal is ignored.
void AdviseHugePages(void* data, size_t bytes);

}  // namespace bbkconv

#endif  // BBKCONV_PLATFORM_HUGE_PAGES_H_
