// The write exports: host structures in, black-box files out. Each returns
// true when the file was written completely and false otherwise, with the
// reason in the diagnostic lines ("Memory not enough!" when memory runs out
// on the way). A null path returns false at once. A file that has content
// is truncated or merged into only once every stream is ready, so a failure
// before that leaves it as it was.
#ifndef BBKCONV_WRITE_EXPORTS_H_
#define BBKCONV_WRITE_EXPORTS_H_

#include <vector>

#include <cstdint>

#include "bbkconv/alarm_record.h"
#include "bbkconv/bus_records.h"
#include "bbkconv/bwc_event_record.h"
#include "bbkconv/export.h"
#include "bbkconv/header_info.h"
#include "bbkconv/pinfo_record.h"
#include "bbkconv/status_record.h"

// Writes records (in order, records whose year is 0 left out) as a file with
// one BBK stream. Without info the file is version 1.0.0 with terid as its
// terminal id (null: empty); with info it is version 1.0.2 with info's texts
// and terid is ignored. A null date writes "2014-14-04 07:07:07".
// A null records pointer returns false, logging nothing and touching no file.
// A failure leaves no new file and an existing one as it was.
BBKCONV_API bool ConvertBBKStructToBsonFile(const char* terid, const char* date,
                                            const std::vector<StatusRecord>* records,
                                            const char* path, const HeaderInfo* info);

// The extended writers. Each writes a file with a BBK stream of the status
// records (in order, year-0 records left out) and, when there are people
// records, an SV stream of their duty documents after it (the BBK stream
// then starts at offset 601, else at 481). A null array pointer is allowed
// only with a count that means none; otherwise, like a null path, it returns
// false, logging nothing and touching no file. A failure leaves no new file
// and an existing one as it was.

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

// The full writers. They never truncate a file that has content: when path
// names a non-empty black-box file, each stream is merged into it, replacing
// its stream of the same kind and BWC id when the new one is larger ("no
// need cover" and true when it is not), or appended. Otherwise the file is
// created with the main stream, and an SV stream is then appended to it (the
// main stream moving to offset 601). Each vector is read in order and never
// modified; the pointers named below may be null for none, any other null
// pointer, like a null path, returns false, logging nothing and touching no
// file. The new version is put in place only once every stream is stored:
// a failure leaves no new file and an existing one as it was.
//
// Status documents carry the vehicle-bus group; the first one written also
// carries, in this order, "alarms" (all alarm records), "bwcevent" (all
// events), "obd", then "hkcan" (car records) or else "can" (transit
// records); later ones carry none of them. Without alarm records each
// status document has its own derived "alarms". With no status records, a
// BWC-only and then an alarm-only document stand in their place. The
// version is 1.0.2 when people is not empty, else 1.1.0; a null date writes
// "2015-07-09 08:08:08"; info's BWC id is not read. "cspeed" is converted by
// 1.6093 when cspeedType is 1. alarms, transit and car may be null.
BBKCONV_API bool ConvertBBKStructToBsonFile_BWC(
    const HeaderInfo* info, const char* date, const std::vector<StatusRecord>* records,
    const char* path, const std::vector<PinfoRecord>* people,
    const std::vector<BwcEventRecord>* events, const std::vector<AlarmRecord>* alarms,
    const std::vector<ObdRecord>* obd, const std::vector<TransitBusRecord>* transit,
    const std::vector<CarBusRecord>* car);

// As ConvertBBKStructToBsonFile_BWC without events and obd records, and
// with "cspeed" written as it stands. alarms, transit and car may be null.
BBKCONV_API bool ConvertBBKStructToBsonFile_Ex(const HeaderInfo* info, const char* date,
                                               const std::vector<StatusRecord>* records,
                                               const char* path,
                                               const std::vector<PinfoRecord>* people,
                                               const std::vector<AlarmRecord>* alarms,
                                               const std::vector<TransitBusRecord>* transit,
                                               const std::vector<CarBusRecord>* car);

// The camera writer: a version 1.1.0 file whose one stream holds the
// compact status documents, the first with "alarms" and "bwcevent", tagged
// with info's BWC id (a new file names it kind 3, or 1 when the id is
// empty; an existing file receives it as kind 3). A null date writes
// "2017-08-21 08:08:08". alarms may be null.
BBKCONV_API bool ConvertBWCStructToBsonFile(const HeaderInfo* info, const char* date,
                                            const std::vector<CompactStatusRecord>* records,
                                            const char* path,
                                            const std::vector<BwcEventRecord>* events,
                                            const std::vector<AlarmRecord>* alarms);

#endif  // BBKCONV_WRITE_EXPORTS_H_
