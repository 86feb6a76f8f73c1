// The write exports: host structures in, black-box files out. Each returns
// true when the file was written completely and false otherwise, with the
// reason in the diagnostic lines. A null path returns false at once.
#ifndef BBKCONV_WRITE_EXPORTS_H_
#define BBKCONV_WRITE_EXPORTS_H_

#include <vector>

#include "bbkconv/export.h"
#include "bbkconv/header_info.h"
#include "bbkconv/status_record.h"

// Writes records (in order, records whose year is 0 left out) as a file with
// one BBK stream. Without info the file is version 1.0.0 with terid as its
// terminal id (null: empty); with info it is version 1.0.2 with info's texts
// and terid is ignored. A null date writes "2014-14-04 07:07:07".
// A null records pointer returns false, logging nothing and touching no file.
// On any failure after the output was opened, the file is left empty.
BBKCONV_API bool ConvertBBKStructToBsonFile(const char* terid, const char* date,
                                            const std::vector<StatusRecord>* records,
                                            const char* path, const HeaderInfo* info);

#endif  // BBKCONV_WRITE_EXPORTS_H_
