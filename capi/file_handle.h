// The file handle of the C interface: a parsed black-box file, read-only
// once opened, so that threads may share it.
#ifndef BBKCONV_CAPI_FILE_HANDLE_H_
#define BBKCONV_CAPI_FILE_HANDLE_H_

#include "bbkconv/bbk.h"
#include "container/black_box_file.h"

struct bbk_file_t {
  // Every member function the C interface calls on it after opening is const.
  bbkconv::BlackBoxFile container;
};

#endif  // BBKCONV_CAPI_FILE_HANDLE_H_
