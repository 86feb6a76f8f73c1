// Reading one black-box file for the subcommands: its stream directory
// through the library's C interface, and the records of one stream through
// the library's read exports.
#ifndef BBKCONV_TOOLS_DAY_READER_H_
#define BBKCONV_TOOLS_DAY_READER_H_

#include <string>
#include <vector>

#include "bbkconv/alarm_record.h"
#include "bbkconv/bus_records.h"
#include "bbkconv/bwc_event_record.h"
#include "bbkconv/pinfo_record.h"
#include "bbkconv/status_record.h"
#include "day_file.h"
#include "diagnostics.h"
#include "time_options.h"

namespace bbkconv {
namespace tools {

// The records of one stream. A camera stream's compact samples are held as
// StatusRecord values with the fields the compact layout has.
struct DayRecords {
  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms;
  std::vector<BwcEventRecord> events;
  std::vector<ObdRecord> obd;
  std::vector<TransitBusRecord> transit;
  std::vector<CarBusRecord> car;
  std::vector<PinfoRecord> people;
};

// Loads the header and stream directory of the file at path. False, with
// *error set to a one-line reason, when it is not a readable black-box file.
// When image is not null it receives the file's bytes.
bool LoadDirectory(const std::string& path, const std::string& shown, DayFile* file,
                   std::string* error, std::vector<uint8_t>* image = nullptr);

// The index of the main stream: the first BBK stream, or the only stream of
// a file without a directory; -1 when there is none.
int32_t MainStreamIndex(const DayFile& file);

// Reads the main stream (status records with every family it carries, and
// the SV stream's people) of the file at path, keeping what window holds.
// The stream is first checked to be a well-formed document. False, with
// *error set to a one-line reason that names the file as shown, when it is
// damaged or cannot be read.
// REQUIRES: file was loaded from path and MainStreamIndex(file) >= 0.
bool ReadMainStream(const std::string& path, const std::string& shown, const DayFile& file,
                    const TimeWindow& window, const GlobalOptions& options, DayRecords* out,
                    std::string* error);

// Reads the stream of camera bwc_id in the same way. False, with *error
// set, also when the file has no such stream.
bool ReadCameraStream(const std::string& path, const std::string& shown, const DayFile& file,
                      const std::string& bwc_id, const TimeWindow& window,
                      const GlobalOptions& options, DayRecords* out, std::string* error);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_DAY_READER_H_
