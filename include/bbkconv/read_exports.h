// The read exports: black-box files, file images and bare streams back into
// the host's vectors. Records are appended; nothing already in a vector is
// removed, and records decoded before a failure stay. Each returns true when
// the wanted stream was found, decoded and enumerated.
//
// Common arguments: stop points to a host byte (may be null) that ends the
// decoding early when it becomes non-zero, also when set from another thread;
// progress (may be null) receives the percentage of records handled; ranges
// (may be null) is the time-of-day filter: only records whose time of day
// lies in one of the ranges are returned.
//
// Threads: any number of calls may run at once, on one file or on many; the
// ranges of a call apply to that call alone. The repeated-time guard that
// ConvertJsonBuffToBBkStruct turns on for a very long buffer belongs to the
// calling thread and stays as that call left it for the thread's later reads.
#ifndef BBKCONV_READ_EXPORTS_H_
#define BBKCONV_READ_EXPORTS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "bbkconv/alarm_record.h"
#include "bbkconv/bus_records.h"
#include "bbkconv/bwc_event_record.h"
#include "bbkconv/export.h"
#include "bbkconv/header_info.h"
#include "bbkconv/pinfo_record.h"
#include "bbkconv/query_types.h"
#include "bbkconv/status_record.h"

// Status family. status is required; alarms may be null (its records are
// then dropped); obd, transit and car may be null (not decoded); info may be
// null.

// A decompressed status stream (a BSON document) in memory. The buffer must
// hold the size its first four bytes declare. A length above 10,485,759 turns
// on the guard that drops a record repeating the previous record's second.
// info receives the stream's texts.
BBKCONV_API bool ConvertJsonBuffToBBkStruct(const uint8_t* stream, int32_t length,
                                            std::vector<StatusRecord>* status, int32_t* progress,
                                            const uint8_t* stop, HeaderInfo* info,
                                            std::vector<AlarmRecord>* alarms,
                                            std::vector<ObdRecord>* obd,
                                            std::vector<TransitBusRecord>* transit,
                                            std::vector<CarBusRecord>* car);

// A whole black-box file in memory: its first stream, filtered by the
// header's "st".."et". info's slots are overwritten from the file header
// (the input names with their first 2 bytes).
BBKCONV_API bool ConvertJsonFileBuffToBBkStruct(const uint8_t* file, int32_t length,
                                                std::vector<StatusRecord>* status,
                                                int32_t* progress, const uint8_t* stop,
                                                HeaderInfo* info, std::vector<AlarmRecord>* alarms,
                                                std::vector<ObdRecord>* obd,
                                                std::vector<TransitBusRecord>* transit,
                                                std::vector<CarBusRecord>* car);

// The first stream of the file at path; info receives the stream's texts.
BBKCONV_API bool ConvertJsonFileToBBkStruct(const std::string& path,
                                            std::vector<StatusRecord>* status, int32_t* progress,
                                            const uint8_t* stop, HeaderInfo* info,
                                            std::vector<AlarmRecord>* alarms,
                                            std::vector<ObdRecord>* obd,
                                            std::vector<TransitBusRecord>* transit,
                                            std::vector<CarBusRecord>* car);

// The BBK stream of the file at path, and its SV stream into people when the
// file has more than one stream (then the personnel result is the result).
// info receives the stream's texts; slots left empty are filled from the
// file header.
BBKCONV_API bool ConvertJsonFileToBBkStructEx(
    const char* path, std::vector<StatusRecord>* status, int32_t* progress,
    std::vector<PinfoRecord>* people, const uint8_t* stop, const std::vector<TimeRange>* ranges,
    HeaderInfo* info, std::vector<AlarmRecord>* alarms, std::vector<ObdRecord>* obd,
    std::vector<TransitBusRecord>* transit, std::vector<CarBusRecord>* car);

// Camera family: every vector is required.

// The stream of camera bwc_id in the file at path; true with nothing decoded
// when the file has no such stream.
BBKCONV_API bool ConvertJsonFileToBwcStruct(const char* path,
                                            std::vector<CompactStatusRecord>* status,
                                            std::vector<BwcEventRecord>* events,
                                            std::vector<AlarmRecord>* alarms, const char* bwc_id,
                                            int32_t* progress, const uint8_t* stop,
                                            const std::vector<TimeRange>* ranges);

// The stream of camera bwc_id in a file image (the first stream when none
// carries that id), filtered by the header's "st".."et".
BBKCONV_API bool ConvertJsonFileBuffToBwcStruct(
    const uint8_t* file, int32_t length, std::vector<CompactStatusRecord>* status,
    std::vector<BwcEventRecord>* events, std::vector<AlarmRecord>* alarms, const char* bwc_id,
    int32_t* progress, const uint8_t* stop, const std::vector<TimeRange>* ranges);

// A decompressed camera stream in memory (it must hold its declared size).
BBKCONV_API bool ConvertJsonBuffToBwcStruct(const uint8_t* stream, int32_t length,
                                            std::vector<CompactStatusRecord>* status,
                                            std::vector<BwcEventRecord>* events,
                                            std::vector<AlarmRecord>* alarms, int32_t* progress,
                                            const uint8_t* stop,
                                            const std::vector<TimeRange>* ranges);

// Every camera stream of a file image: the k-th stream with a camera id goes
// into status[k], events[k] and alarms[k], and its id (at most 20 bytes and
// a NUL) into ids[k]. The arrays must hold as many elements as the file has
// camera streams (at most 20). The result is that of the last stream decoded.
BBKCONV_API bool ConvertJsonFileBuffToALLBwc(const uint8_t* file, int32_t length,
                                             std::vector<CompactStatusRecord>* status,
                                             std::vector<BwcEventRecord>* events,
                                             std::vector<AlarmRecord>* alarms, char** ids,
                                             int32_t* progress, const uint8_t* stop,
                                             const std::vector<TimeRange>* ranges);

#endif  // BBKCONV_READ_EXPORTS_H_
