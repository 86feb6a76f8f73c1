// The generic cursor's C handle: a RecordCursor of any record family.
#ifndef BBKCONV_CAPI_CURSOR_HANDLE_H_
#define BBKCONV_CAPI_CURSOR_HANDLE_H_

#include "bbkconv/bbk.h"
#include "capi/record_cursor.h"

struct bbk_cursor_t {
  bbkconv::RecordCursor cursor;
};

#endif  // BBKCONV_CAPI_CURSOR_HANDLE_H_
