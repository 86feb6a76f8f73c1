// The problems validation finds in one file, as the report a host iterates:
// each with its area, code, stream, record and offsets, up to a limit.
#ifndef BBKCONV_CAPI_PROBLEM_REPORT_H_
#define BBKCONV_CAPI_PROBLEM_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bbkconv/bbk.h"

namespace bbkconv {

struct Problem {
  int32_t code = 0;  // a bbk_problem_code_t; its hundreds give the area
  int32_t stream_index = -1;
  int32_t record_index = -1;
  int64_t file_offset = -1;
  int64_t decoded_offset = -1;
  std::string message;
};

// The bbk_area_t of a bbk_problem_code_t.
constexpr int32_t AreaOf(int32_t code) { return code / 100; }
static_assert(AreaOf(BBK_PROBLEM_HEADER_NOT_JSON) == BBK_AREA_CONTAINER &&
                  AreaOf(BBK_PROBLEM_ENTRY_SIZES) == BBK_AREA_DIRECTORY &&
                  AreaOf(BBK_PROBLEM_GZIP_DATA) == BBK_AREA_GZIP &&
                  AreaOf(BBK_PROBLEM_DOCUMENT_END) == BBK_AREA_DOCUMENT &&
                  AreaOf(BBK_PROBLEM_RECORD_TIME) == BBK_AREA_RECORD,
              "a problem code's hundreds are its area");

class ProblemList {
 public:
  explicit ProblemList(size_t limit) : limit_(limit) {}

  // Lists problem; once limit problems are listed, refuses it and marks the
  // list truncated. Returns false when refused: checking should end.
  bool Add(Problem problem);
  // True once a problem was refused for the limit.
  bool truncated() const { return truncated_; }
  const std::vector<Problem>& problems() const { return problems_; }

 private:
  size_t limit_;
  bool truncated_ = false;
  std::vector<Problem> problems_;
};

}  // namespace bbkconv

// The C handle.
struct bbk_report_t {
  explicit bbk_report_t(size_t limit) : list(limit) {}
  bbkconv::ProblemList list;
};

#endif  // BBKCONV_CAPI_PROBLEM_REPORT_H_
