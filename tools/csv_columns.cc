#include "csv_columns.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bbkconv {
namespace tools {
namespace {

constexpr int kInputs = 9;

#define BBK_FIELD(name, type, field) \
  CsvColumn { name, type, offsetof(StatusRecord, field), sizeof(StatusRecord::field) }

std::vector<CsvColumn> BuildColumns() {
  std::vector<CsvColumn> c = {
      BBK_FIELD("time", CsvType::kTime, time),
      BBK_FIELD("gpsValid", CsvType::kU8, gpsValid),
      BBK_FIELD("latitude", CsvType::kDouble, gps1),
      BBK_FIELD("longitude", CsvType::kDouble, gps0),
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
  for (int i = 0; i < kInputs; ++i) {
    const std::string n = std::to_string(i + 1);
    c.push_back({"input" + n + "Name", CsvType::kText, names + i * kNameSlot, kNameSlot});
  }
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

#undef BBK_FIELD

// Record fields are read and written by copying bytes, since the packed
// layout does not align every field.
template <typename T>
T Load(const StatusRecord& r, size_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const char*>(&r) + offset, sizeof(T));
  return value;
}
template <typename T>
void Store(StatusRecord* r, size_t offset, T value) {
  std::memcpy(reinterpret_cast<char*>(r) + offset, &value, sizeof(T));
}

bool ParseUnsigned(const std::string& text, uint64_t max, uint64_t* value) {
  if (text.empty() || text.size() > 10) return false;
  uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > max) return false;
  *value = v;
  return true;
}

// strtof for floats, so that the nine digits written read back to the
// same float without a detour through double rounding.
template <typename T>
bool ParseReal(const std::string& text, T (*convert)(const char*, char**), T* value) {
  if (text.empty() || text.find_first_of(" \t") != std::string::npos) return false;
  char* end = nullptr;
  const T v = convert(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(v)) return false;
  *value = v;
  return true;
}

// "YYYY-MM-DD HH:MM:SS" with each number in its 16-bit field.
bool ParseTime(const std::string& text, SYSTEMTIME* t) {
  unsigned v[6];
  int used = 0;
  if (std::sscanf(text.c_str(), "%5u-%2u-%2u %2u:%2u:%2u%n", &v[0], &v[1], &v[2], &v[3], &v[4],
                  &v[5], &used) != 6 ||
      static_cast<size_t>(used) != text.size() || v[0] > UINT16_MAX) {
    return false;
  }
  *t = SYSTEMTIME{};
  t->wYear = static_cast<uint16_t>(v[0]);
  t->wMonth = static_cast<uint16_t>(v[1]);
  t->wDay = static_cast<uint16_t>(v[2]);
  t->wHour = static_cast<uint16_t>(v[3]);
  t->wMinute = static_cast<uint16_t>(v[4]);
  t->wSecond = static_cast<uint16_t>(v[5]);
  return true;
}

}  // namespace

const std::vector<CsvColumn>& CsvColumns() {
  static const std::vector<CsvColumn> columns = BuildColumns();
  return columns;
}

std::string FormatCsvValue(const CsvColumn& column, const StatusRecord& record) {
  char text[64];
  switch (column.type) {
    case CsvType::kTime: {
      const SYSTEMTIME t = Load<SYSTEMTIME>(record, column.offset);
      std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", t.wYear, t.wMonth, t.wDay,
                    t.wHour, t.wMinute, t.wSecond);
      return text;
    }
    case CsvType::kU8: return std::to_string(Load<uint8_t>(record, column.offset));
    case CsvType::kU16: return std::to_string(Load<uint16_t>(record, column.offset));
    case CsvType::kU32: return std::to_string(Load<uint32_t>(record, column.offset));
    case CsvType::kFloat:
      std::snprintf(text, sizeof(text), "%.9g", Load<float>(record, column.offset));
      return text;
    case CsvType::kDouble:
      std::snprintf(text, sizeof(text), "%.17g", Load<double>(record, column.offset));
      return text;
    case CsvType::kText: {
      const char* slot = reinterpret_cast<const char*>(&record) + column.offset;
      return std::string(slot, strnlen(slot, column.size));
    }
  }
  return std::string();
}

bool ParseCsvValue(const CsvColumn& column, const std::string& text, StatusRecord* record) {
  uint64_t u = 0;
  float f = 0;
  double d = 0;
  switch (column.type) {
    case CsvType::kTime: {
      SYSTEMTIME t;
      if (!ParseTime(text, &t)) return false;
      Store(record, column.offset, t);
      return true;
    }
    case CsvType::kU8:
      if (!ParseUnsigned(text, UINT8_MAX, &u)) return false;
      Store(record, column.offset, static_cast<uint8_t>(u));
      return true;
    case CsvType::kU16:
      if (!ParseUnsigned(text, UINT16_MAX, &u)) return false;
      Store(record, column.offset, static_cast<uint16_t>(u));
      return true;
    case CsvType::kU32:
      if (!ParseUnsigned(text, UINT32_MAX, &u)) return false;
      Store(record, column.offset, static_cast<uint32_t>(u));
      return true;
    case CsvType::kFloat:
      if (!ParseReal<float>(text, &std::strtof, &f)) return false;
      Store(record, column.offset, f);
      return true;
    case CsvType::kDouble:
      if (!ParseReal<double>(text, &std::strtod, &d)) return false;
      Store(record, column.offset, d);
      return true;
    case CsvType::kText: {
      if (text.size() >= column.size || text.find('\0') != std::string::npos) return false;
      char* slot = reinterpret_cast<char*>(record) + column.offset;
      std::memset(slot, 0, column.size);
      std::memcpy(slot, text.data(), text.size());
      return true;
    }
  }
  return false;
}

}  // namespace tools
}  // namespace bbkconv
