// Installs a file fault plan for the lifetime of a scope, for the tests that
// make the disk fail under the writers.
#ifndef BBKCONV_TESTS_WRITING_SCOPED_FAULTS_H_
#define BBKCONV_TESTS_WRITING_SCOPED_FAULTS_H_

#include "tests/platform/file_faults.h"

namespace bbkconv_test {

// REQUIRES: plan outlives the object.
class ScopedFaults {
 public:
  explicit ScopedFaults(bbkconv::FileFaultPlan* plan) { bbkconv::SetFileFaultPlan(plan); }
  ~ScopedFaults() { bbkconv::SetFileFaultPlan(nullptr); }
  ScopedFaults(const ScopedFaults&) = delete;
  ScopedFaults& operator=(const ScopedFaults&) = delete;
};

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_WRITING_SCOPED_FAULTS_H_
