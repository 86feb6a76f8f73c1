/*
 * Opens, steps and closes a cursor over status records by way of the shared cursor helpers:
 * opening asks for the status family alone, and each step pairs the batch's status member with
 * ToCStatus as its conversion.
 */
#include "capi/status_cursor.h"

#include "bbkconv/bbk.h"
#include "capi/cursor_steps.h"
#include "capi/status_mapping.h"

extern "C" BBK_API int bbk_status_cursor_open(const bbk_file_t* file,
                                              const bbk_read_options_t* options,
                                              bbk_status_cursor_t** out, bbk_error_t* error) {
  return bbkconv::OpenCursorHandle(file, BBK_FAMILY_BIT(BBK_RECORDS_STATUS), nullptr, options, out,
                                   error);
}

extern "C" BBK_API int bbk_status_cursor_next(bbk_status_cursor_t* cursor, bbk_status_t* out,
                                              bbk_error_t* error) {
  if (cursor == nullptr) return bbkconv::ReportNull("cursor", error);
  if (out == nullptr) return bbkconv::ReportNull("out", error);
  return bbkconv::RunAtBoundary(error, [&] {
    return bbkconv::NextMapped(&cursor->cursor, &bbkconv::RecordBatch::status, &bbkconv::ToCStatus,
                               out);
  });
}

// Deleting a null pointer does nothing, so a null cursor is accepted here.
extern "C" BBK_API void bbk_status_cursor_close(bbk_status_cursor_t* cursor) { delete cursor; }
