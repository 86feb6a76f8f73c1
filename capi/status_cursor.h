// The status cursor's C handle: a RecordCursor of the status records, the
// first cursor of the C interface, kept beside the generic bbk_cursor_t.
#ifndef BBKCONV_CAPI_STATUS_CURSOR_H_
#define BBKCONV_CAPI_STATUS_CURSOR_H_

#include "bbkconv/bbk.h"
#include "capi/record_cursor.h"

struct bbk_status_cursor_t {
  bbkconv::RecordCursor cursor;  // of BBK_RECORDS_STATUS
};

#endif  // BBKCONV_CAPI_STATUS_CURSOR_H_
