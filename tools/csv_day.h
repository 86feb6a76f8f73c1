// A day's records of every family the writer takes, with the header texts:
// read from a black-box file through the cursors and written as the CSV set
// of csv_families.h (export --all), or read from that set and written
// through the writer handle (write --from-csv DIR).
#ifndef BBKCONV_TOOLS_CSV_DAY_H_
#define BBKCONV_TOOLS_CSV_DAY_H_

#include <string>
#include <vector>

#include "bbkconv/bbk.h"
#include "csv_families.h"
#include "csv_reader.h"

namespace bbkconv {
namespace tools {

struct CsvDay {
  HeaderRow header{};
  std::vector<bbk_status_t> status;
  std::vector<bbk_alarm_t> alarms;
  std::vector<bbk_transit_bus_t> transit;
  std::vector<bbk_car_bus_t> car;
  std::vector<bbk_obd_t> obd;
  std::vector<bbk_personnel_t> people;
  std::vector<bbk_camera_event_t> events;  // the status stream's
};

// Reads every record of the status stream's families, the personnel and
// the header of the file at path (name in messages); a family whose stream
// the file lacks has none. False, with *error set, when the file or a
// stream cannot be read.
bool ReadDayOfFile(const std::string& path, const std::string& name, CsvDay* day,
                   std::string* error);

// Writes the CSV set of day into directory dir, creating it when missing;
// each CSV appears whole or not at all. False, with *error set, on the
// first failure.
bool WriteDayCsvs(const CsvDay& day, const std::string& dir, std::string* error);

// Reads the CSV set in dir: header.csv (required, one row) and each family's
// CSV that is present. False when a problem was added to *problems.
bool ReadDayCsvs(const std::string& dir, CsvDay* day, CsvProblems* problems);

// Writes day into path through a writer handle (bbk_writer_*) with compressor
// (a BBK_COMPRESSOR_* value). False, with *error set, when the writer refuses
// a record or cannot store the file.
bool WriteDayFile(const CsvDay& day, const std::string& path, int32_t compressor,
                  std::string* error);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_CSV_DAY_H_
