// A cursor of the C interface as the tool owns it, and its records handed
// to a visitor one at a time.
#ifndef BBKCONV_TOOLS_CURSOR_RECORDS_H_
#define BBKCONV_TOOLS_CURSOR_RECORDS_H_

#include <memory>

#include "bbkconv/bbk.h"

namespace bbkconv {
namespace tools {

struct CursorCloser {
  void operator()(bbk_cursor_t* cursor) const { bbk_cursor_close(cursor); }
};
using Cursor = std::unique_ptr<bbk_cursor_t, CursorCloser>;

// Hands every record the cursor gives to visit. True when the cursor came
// to its end; false, with *error set, when it failed or was stopped.
template <typename Visit>
bool VisitRecords(bbk_cursor_t* cursor, Visit visit, bbk_error_t* error) {
  bbk_record_t record;
  int code = BBK_OK;
  while ((code = bbk_cursor_next_record(cursor, &record, error)) == BBK_OK) visit(record);
  return code == BBK_DONE;
}

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_CURSOR_RECORDS_H_
