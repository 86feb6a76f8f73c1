// What every check of one validation shares: the list the problems go to
// and the host's stop flag.
#ifndef BBKCONV_CAPI_VALIDATION_CONTEXT_H_
#define BBKCONV_CAPI_VALIDATION_CONTEXT_H_

#include <cstdint>
#include <string>
#include <utility>

#include "capi/problem_report.h"

namespace bbkconv {

class ValidationContext {
 public:
  // REQUIRES: problems (and stop_flag, when not null) outlive the context.
  ValidationContext(ProblemList* problems, const volatile uint8_t* stop_flag)
      : problems_(problems), stop_flag_(stop_flag) {}

  // Lists problem. False once the limit refuses it: checking should end.
  bool Add(Problem problem) { return problems_->Add(std::move(problem)); }
  // A problem of a stream, or of the file (stream -1), at a file offset.
  bool AddAt(int32_t code, int32_t stream, int64_t file_offset, std::string message) {
    Problem problem;
    problem.code = code;
    problem.stream_index = stream;
    problem.file_offset = file_offset;
    problem.message = std::move(message);
    return Add(std::move(problem));
  }

  bool StopRequested() const { return stop_flag_ != nullptr && *stop_flag_ != 0; }
  // True once the limit was reached or the host asked to stop.
  bool ShouldEnd() const { return problems_->truncated() || StopRequested(); }

 private:
  ProblemList* problems_;
  const volatile uint8_t* stop_flag_;
};

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_VALIDATION_CONTEXT_H_
