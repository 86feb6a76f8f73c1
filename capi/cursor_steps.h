// The steps every C cursor function shares: opening a RecordCursor into a
// new handle, and handing out its next record through a mapping.
#ifndef BBKCONV_CAPI_CURSOR_STEPS_H_
#define BBKCONV_CAPI_CURSOR_STEPS_H_

#include <cstddef>
#include <memory>
#include <vector>

#include "bbkconv/bbk.h"
#include "capi/error.h"
#include "capi/file_handle.h"
#include "capi/record_cursor.h"

namespace bbkconv {

// Opens a new Handle (a struct with a RecordCursor `cursor`) over families
// (a set of BBK_FAMILY_BIT()s) of file into *out; *out is written only on
// success.
template <typename Handle>
int OpenCursorHandle(const bbk_file_t* file, unsigned families, const char* camera_id,
                     const bbk_read_options_t* options, Handle** out, bbk_error_t* error) {
  if (file == nullptr) return ReportNull("file", error);
  if (out == nullptr) return ReportNull("out", error);
  return RunAtBoundary(error, [&] {
    auto handle = std::make_unique<Handle>();
    CStatus status = handle->cursor.Open(file->container, families, camera_id, options);
    if (status.code == BBK_OK) *out = handle.release();
    return status;
  });
}

// Steps cursor and maps its record from the batch's vector records into
// *out. REQUIRES: the cursor reads a family whose records are in records.
template <typename Legacy, typename CRecord>
CStatus NextMapped(RecordCursor* cursor, std::vector<Legacy> RecordBatch::*records,
                   void (*map)(const Legacy&, CRecord*), CRecord* out) {
  RecordCursor::Place place;
  CStatus status = cursor->Next(&place);
  if (status.code == BBK_OK) map((cursor->batch().*records)[place.index], out);
  return status;
}

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_CURSOR_STEPS_H_
