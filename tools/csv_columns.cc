/*
 * Builds the table that ties each status CSV column to a place inside StatusRecord by name, value
 * type, byte offset, size and, for the position fields, a role. The list is joined from three
 * parts: fixed leading columns, loops over the nine inputs, and fixed trailing columns. Code that
 * walks the table can reach a field through its offset without knowing the member's name, so the
 * order of entries here is the order of columns.
 */
#include "csv_columns.h"

#include <cstddef>
#include <string>

#include "bbkconv/status_record.h"

namespace bbkconv {
namespace tools {
namespace {

// Must not exceed the length of the three input arrays in StatusRecord, since the loops compute
// offsets with no bound check.
constexpr int kInputs = 9;

// Offset and size follow the struct when its layout changes, but the type is given by hand and has
// to agree with the member.
#define BBK_FIELD(name, type, field) \
  CsvColumn { name, type, offsetof(StatusRecord, field), sizeof(StatusRecord::field) }
#define BBK_ROLE_FIELD(name, type, field, role) \
  CsvColumn { name, type, offsetof(StatusRecord, field), sizeof(StatusRecord::field), role }

std::vector<CsvColumn> BuildColumns() {
  // Latitude comes from gps1 and longitude from gps0, so the two columns stand in the opposite
  // order to the numbers in the member names.
  std::vector<CsvColumn> c = {
      BBK_FIELD("time", CsvType::kSystemTime, time),
      BBK_ROLE_FIELD("gpsValid", CsvType::kU8, gpsValid, CsvRole::kPositionValid),
      BBK_ROLE_FIELD("latitude", CsvType::kDouble, gps1, CsvRole::kLatitude),
      BBK_ROLE_FIELD("longitude", CsvType::kDouble, gps0, CsvRole::kLongitude),
      BBK_FIELD("direction", CsvType::kU16, direction),
      BBK_FIELD("speed", CsvType::kU16, speed),
      BBK_FIELD("speedUnit", CsvType::kU8, speedUnit),
      BBK_FIELD("voltageValid", CsvType::kU8, voltageValid),
      BBK_FIELD("voltage", CsvType::kFloat, voltage),
      BBK_FIELD("tempUnit", CsvType::kU8, tempUnit),
      BBK_FIELD("tempInValid", CsvType::kU8, tempInValid),
      BBK_FIELD("tempIn", CsvType::kFloat, tempIn),
      BBK_FIELD("tempOutValid", CsvType::kU8, tempOutValid),
      BBK_FIELD("tempOut", CsvType::kFloat, tempOut),
      BBK_FIELD("gsensorValid", CsvType::kU8, gsensorValid),
      BBK_FIELD("gx", CsvType::kFloat, gx),
      BBK_FIELD("gy", CsvType::kFloat, gy),
      BBK_FIELD("gz", CsvType::kFloat, gz),
  };
  const size_t names = offsetof(StatusRecord, inputNames);
  const size_t levels = offsetof(StatusRecord, inputLevel);
  const size_t alarm_levels = offsetof(StatusRecord, inputAlarmLevel);
  constexpr size_t kNameSlot = sizeof(StatusRecord::inputNames[0]);
  // One loop per array keeps all names together, then all levels, then all alarm levels. For i = 2
  // this adds input3Name at names + 2 * kNameSlot.
  for (int i = 0; i < kInputs; ++i) {
    const std::string n = std::to_string(i + 1);
    c.push_back({"input" + n + "Name", CsvType::kText, names + i * kNameSlot, kNameSlot});
  }
  // Levels are one byte each, so input9Level lies at levels + 8.
  for (int i = 0; i < kInputs; ++i) {
    c.push_back({"input" + std::to_string(i + 1) + "Level", CsvType::kU8, levels + i, 1});
  }
  for (int i = 0; i < kInputs; ++i) {
    const std::string name = "input" + std::to_string(i + 1) + "AlarmLevel";
    c.push_back({name, CsvType::kU8, alarm_levels + i, 1});
  }
  const std::vector<CsvColumn> rest = {
      BBK_FIELD("inputsValid", CsvType::kU8, inputsValid),
      BBK_FIELD("alarmBits", CsvType::kU32, alarmBits),
      BBK_FIELD("canValid", CsvType::kU8, canValid),
      BBK_FIELD("canUnitSpeed", CsvType::kU8, canUnitSpeed),
      BBK_FIELD("canSpeed", CsvType::kU16, canSpeed),
      BBK_FIELD("canOdometerShort", CsvType::kU16, canOdometerShort),
      BBK_FIELD("canTachoLink", CsvType::kU8, canTachoLink),
      BBK_FIELD("canOdometer", CsvType::kU32, canOdometer),
      BBK_FIELD("canBrake", CsvType::kU8, canBrake),
      BBK_FIELD("canHeadlight", CsvType::kU8, canHeadlight),
      BBK_FIELD("canSignalLeft", CsvType::kU8, canSignalLeft),
      BBK_FIELD("canSignalRight", CsvType::kU8, canSignalRight),
      BBK_FIELD("canKey", CsvType::kU8, canKey),
      BBK_FIELD("cspeed", CsvType::kU16, cspeed),
      BBK_FIELD("cspeedType", CsvType::kU8, cspeedType),
      BBK_FIELD("cspeedValid", CsvType::kU8, cspeedValid),
  };
  c.insert(c.end(), rest.begin(), rest.end());
  return c;
}

#undef BBK_ROLE_FIELD
#undef BBK_FIELD

}  // namespace

const std::vector<CsvColumn>& CsvColumns() {
  static const std::vector<CsvColumn> columns = BuildColumns();
  return columns;
}

}  // namespace tools
}  // namespace bbkconv
