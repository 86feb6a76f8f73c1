// Reading the main stream of a loaded file through the C interface's
// cursors, one record at a time, for the subcommands that only pass records
// on or count them: the tool then holds the stream the cursor decoded, never
// the day's records.
#ifndef BBKCONV_TOOLS_MAIN_STREAM_CURSOR_H_
#define BBKCONV_TOOLS_MAIN_STREAM_CURSOR_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "bbkconv/bwc_event_record.h"
#include "bbkconv/status_record.h"
#include "day_file.h"
#include "diagnostics.h"
#include "time_options.h"

namespace bbkconv {
namespace tools {

// True when the cursors read the main stream: it is a status stream of the
// directory, and --verbose is off. The single stream of a file without a
// directory is left to ReadMainStream, and so is every read under --verbose,
// which shows the diagnostic lines that only the read exports write.
bool CursorsReadMainStream(const DayFile& file, const GlobalOptions& options);

// The first half of what ReadMainStream does, with its errors: checks that
// the main stream is a well-formed document and appends its camera events in
// window (few by nature) to *events.
// REQUIRES: CursorsReadMainStream(file).
bool CheckMainStream(const std::string& shown, const DayFile& file, const TimeWindow& window,
                     std::vector<BwcEventRecord>* events, std::string* error);

// The records of the status stream's other families in a window.
struct MainStreamCounts {
  uint64_t alarms = 0;
  uint64_t obd = 0;
  uint64_t transit = 0;
  uint64_t car = 0;
};

// The second half: hands each status record in window to visit as it is
// read, in place of collecting them; with counts, also counts the records of
// the stream's other families in the same pass.
// REQUIRES: CheckMainStream(shown, file, ...) succeeded.
bool VisitMainStatus(const std::string& shown, const DayFile& file, const TimeWindow& window,
                     const GlobalOptions& options,
                     const std::function<void(const StatusRecord&)>& visit, std::string* error,
                     MainStreamCounts* counts = nullptr);

// Counts the records of family (a bbk_record_family_t other than the camera
// families) in file; 0 when the file lacks the family's stream. False, with
// *error set to a line that names the file as shown, when the stream cannot
// be read.
bool CountRecords(const std::string& shown, const DayFile& file, int family, uint64_t* count,
                  std::string* error);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_MAIN_STREAM_CURSOR_H_
