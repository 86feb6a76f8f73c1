// The lossless CSV set of a day: one CSV per record family of the C
// interface (a column per field of its struct, reserved bytes left out, in
// layout order) and one of the header texts, in a directory. export --all
// writes it and write --from-csv reads it back; both walk these tables.
#ifndef BBKCONV_TOOLS_CSV_FAMILIES_H_
#define BBKCONV_TOOLS_CSV_FAMILIES_H_

#include <vector>

#include "bbkconv/bbk.h"
#include "csv_value.h"

namespace bbkconv {
namespace tools {

// The header texts of a file as the one row of header.csv; the slots hold
// what bbk_writer_set_header takes.
struct HeaderRow {
  char terminal_id[24];
  char date[64];
  char device_cmp[24];
  char device_lce[16];
  char device_dbv[40];
  char device_dmcu[40];
  char input_names[9][16];
};

// The file names of the set, in the directory.
constexpr char kHeaderCsv[] = "header.csv";
constexpr char kStatusCsv[] = "status.csv";
constexpr char kAlarmCsv[] = "alarms.csv";
constexpr char kTransitBusCsv[] = "transit_bus.csv";
constexpr char kCarBusCsv[] = "car_bus.csv";
constexpr char kObdCsv[] = "obd.csv";
constexpr char kPersonnelCsv[] = "personnel.csv";
constexpr char kCameraEventCsv[] = "camera_events.csv";

// The columns of each CSV, in file order.
const std::vector<CsvColumn>& HeaderColumns();
const std::vector<CsvColumn>& StatusColumns();
const std::vector<CsvColumn>& AlarmColumns();
const std::vector<CsvColumn>& TransitBusColumns();
const std::vector<CsvColumn>& CarBusColumns();
const std::vector<CsvColumn>& ObdColumns();
const std::vector<CsvColumn>& PersonnelColumns();
const std::vector<CsvColumn>& CameraEventColumns();

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_CSV_FAMILIES_H_
