// The file of the full writers' StatusRecord layout: status records with the
// vehicle-bus group, and the alarm, BWC event, OBD, car or transit and
// personnel records of the same recorder, in a status stream and, with
// personnel records, an SV stream after it.
#ifndef BBKCONV_WRITING_BUS_FILE_H_
#define BBKCONV_WRITING_BUS_FILE_H_

#include <functional>
#include <vector>

#include "bbkconv/alarm_record.h"
#include "bbkconv/bus_records.h"
#include "bbkconv/bwc_event_record.h"
#include "bbkconv/header_info.h"
#include "bbkconv/pinfo_record.h"
#include "bbkconv/status_record.h"
#include "writing/streamed_main_stream.h"
#include "writing/write_road.h"

namespace bbkconv {

// The records of one file. A null pointer is none.
struct BusFileRecords {
  const std::vector<StatusRecord>* status = nullptr;
  const std::vector<PinfoRecord>* people = nullptr;
  const std::vector<BwcEventRecord>* events = nullptr;
  const std::vector<AlarmRecord>* alarms = nullptr;
  const std::vector<ObdRecord>* obd = nullptr;
  const std::vector<TransitBusRecord>* transit = nullptr;
  const std::vector<CarBusRecord>* car = nullptr;
  // The status records encoded as they came, in place of status: made with
  // BusFileWithCameraEncoding().
  StreamedMainStream* streamed_status = nullptr;
};

// How the file is put at its path and compressed.
struct BusFileStorage {
  StoreRule store = StoreRule::kMergeIntoExisting;
  Compression compression;
  // As WriteRequest::main_built: the status, alarm, event, OBD and bus
  // records may be released when it is called.
  std::function<void()> records_encoded;
};

// How WriteBusFileWithCamera encodes status documents.
StatusEncoding BusFileWithCameraEncoding();

// Writes the file of ConvertBBKStructToBsonFile_BWC (include/bbkconv/
// write_exports.h): version 1.0.2 with personnel records, else 1.1.0, with
// info's texts (not its BWC id), date (null: "2015-07-09 08:08:08"),
// "cspeed" converted when cspeedType is 1, and the log lines of
// WriteBlackBoxFile, whose outcome it returns. REQUIRES: path is not null.
bool WriteBusFileWithCamera(const HeaderInfo& info, const char* date, const BusFileRecords& records,
                            const char* path, const BusFileStorage& storage,
                            WriteOutcome* outcome = nullptr);

// The file of ConvertBBKStructToBsonFile_Ex: as WriteBusFileWithCamera
// without events and OBD records, "cspeed" written as it stands; merged
// into an existing file.
bool WriteBusFile(const HeaderInfo& info, const char* date, const BusFileRecords& records,
                  const char* path);

}  // namespace bbkconv

#endif  // BBKCONV_WRITING_BUS_FILE_H_
