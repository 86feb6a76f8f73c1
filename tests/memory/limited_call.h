// Runs one call of the library, as a host would, in a child process whose
// address space is capped a little above what it already uses: the inputs
// the parent built are there, memory for work that grows with them is not.
#ifndef BBKCONV_TESTS_MEMORY_LIMITED_CALL_H_
#define BBKCONV_TESTS_MEMORY_LIMITED_CALL_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace bbkconv_test {

// False in builds with AddressSanitizer or ThreadSanitizer, whose shadow
// memory takes more address space than any cap leaves.
bool AddressSpaceCapsWork();

struct LimitedCallOutcome {
  bool reported = false;  // the child ran the call to its end and said so
  int signal = 0;         // the signal that ended the child, or 0
  int exit_code = 0;
  int64_t result = 0;  // what the call returned
  std::string log;     // every diagnostic line the call emitted, in order
};

// Forks, caps the child's address space at its present size plus headroom
// bytes, runs call with the debug output captured, and reports. The call
// must not throw; it runs with whatever it captured by reference, as the
// parent left it (the child's copy).
// REQUIRES: the process has a single thread.
LimitedCallOutcome RunWithAddressSpaceCap(size_t headroom, const std::function<int64_t()>& call);

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_MEMORY_LIMITED_CALL_H_
