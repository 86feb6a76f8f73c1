// The write exports: host structures in, black-box files out. Each returns
// true when the file was written completely and false otherwise, with the
// reason in the diagnostic lines. A null path returns false at once.
#ifndef BBKCONV_WRITE_EXPORTS_H_
#define BBKCONV_WRITE_EXPORTS_H_

#include <vector>

#include <cstdint>

#include "bbkconv/alarm_record.h"
#include "bbkconv/export.h"
#include "bbkconv/header_info.h"
#include "bbkconv/pinfo_record.h"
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

// The extended writers. Each writes a file with a BBK stream of the status
// records (in order, year-0 records left out) and, when there are people
// records, an SV stream of their duty documents after it (the BBK stream
// then starts at offset 601, else at 481). A null array pointer is allowed
// only with a count that means none; otherwise, like a null path, it returns
// false, logging nothing and touching no file. On any failure after the
// output was opened, the file is left empty.

// Version 1.0.1 with terid (null: empty) and empty device texts; status
// documents with an "alarm" object; a null date writes
// "2014-14-04 07:07:07". In the people records that yield a case entry, a
// cat or ra of 0 is rewritten to 255. records and people must not be null.
BBKCONV_API bool ConvertBBKStructToBsonFileEx(const char* terid, const char* date,
                                              const std::vector<StatusRecord>* records,
                                              const char* path, std::vector<PinfoRecord>* people);

// Version 1.0.2 with info's texts (null: all empty); status documents with
// their derived "alarms" arrays; a null date writes "2015-07-09 08:08:08".
// A count of 0 or less means none. The people records are filled as in
// ConvertBBKStructToBsonFileEx.
BBKCONV_API bool ConvertBBKStructToBsonFileEx1(const HeaderInfo* info, const char* date,
                                               const StatusRecord* records, int32_t recordCount,
                                               PinfoRecord* people, int32_t peopleCount,
                                               const char* path);

// As ConvertBBKStructToBsonFileEx1, with alarm records: the first written
// status document holds all of them in its "alarms" array and later ones
// have none; with no status records, one alarm-only document holds them.
// recordCount is taken as signed (2^31 and above mean none). The host's
// records are not modified.
BBKCONV_API bool ConvertBBKStructToBsonFileEx2(const HeaderInfo* info, const char* date,
                                               const StatusRecord* records, uint32_t recordCount,
                                               const PinfoRecord* people, int32_t peopleCount,
                                               const char* path, int32_t alarmCount,
                                               const AlarmRecord* alarms);

#endif  // BBKCONV_WRITE_EXPORTS_H_
