/*
 * Keeps the problems found in one file up to a limit and lets a C host read them by index. Add
 * fills the list during checking; the host then asks for the count, fetches problems below it and
 * frees the report. The count, truncation and free calls accept null, while fetching reports it as
 * an error.
 */
#include "capi/problem_report.h"

#include <cstring>
#include <utility>

#include "capi/error.h"

namespace bbkconv {

bool ProblemList::Add(Problem problem) {
  // With a limit of 2 the third Add is refused and sets truncated_; exactly two problems leave it
  // false.
  if (problems_.size() >= limit_) {
    truncated_ = true;
    return false;
  }
  problems_.push_back(std::move(problem));
  return true;
}

}  // namespace bbkconv

using bbkconv::CStatus;

extern "C" BBK_API size_t bbk_report_count(const bbk_report_t* report) {
  return report != nullptr ? report->list.problems().size() : 0;
}

extern "C" BBK_API int bbk_report_problem(const bbk_report_t* report, size_t index,
                                          bbk_problem_t* out, bbk_error_t* error) {
  if (report == nullptr) return bbkconv::ReportNull("report", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] {
    const auto& problems = report->list.problems();
    if (index >= problems.size()) {
      return CStatus::Error(BBK_EINVAL, "problem index " + std::to_string(index) +
                                            " is not below the count " +
                                            std::to_string(problems.size()));
    }
    const bbkconv::Problem& p = problems[index];
    std::memset(out, 0, sizeof(*out));
    out->area = bbkconv::AreaOf(p.code);
    out->code = p.code;
    out->stream_index = p.stream_index;
    out->record_index = p.record_index;
    out->file_offset = p.file_offset;
    out->decoded_offset = p.decoded_offset;
    // Points into the report's own string, so the text must not be used after bbk_report_free.
    out->message = p.message.c_str();
    return CStatus::Ok();
  });
}

extern "C" BBK_API int bbk_report_truncated(const bbk_report_t* report) {
  return report != nullptr && report->list.truncated() ? 1 : 0;
}

extern "C" BBK_API void bbk_report_free(bbk_report_t* report) { delete report; }
