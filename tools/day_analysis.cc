#include "day_analysis.h"

#include <cstring>
#include <vector>

namespace bbkconv {
namespace tools {
namespace {

bbk_time_t ToTime(const SYSTEMTIME& t) {
  bbk_time_t time{};
  time.year = t.wYear;
  time.month = t.wMonth;
  time.day = t.wDay;
  time.hour = t.wHour;
  time.minute = t.wMinute;
  time.second = t.wSecond;
  time.millisecond = t.wMilliseconds;
  return time;
}

bbk_status_t ToSample(const StatusRecord& r, const bbk_header_t& header) {
  bbk_status_t s{};
  s.time = ToTime(r.time);
  s.position_valid = r.gpsValid != 0;
  if (s.position_valid) {
    s.latitude_deg = r.gps1;
    s.longitude_deg = r.gps0;
    s.speed_kmh = r.speed;
    s.course_deg = r.direction;
  }
  s.temperature_inside_valid = r.tempInValid != 0;
  if (s.temperature_inside_valid) s.temperature_inside_c = r.tempIn;
  s.temperature_outside_valid = r.tempOutValid != 0;
  if (s.temperature_outside_valid) s.temperature_outside_c = r.tempOut;
  static_assert(sizeof(s.input_names) == sizeof(r.inputNames));
  std::memcpy(s.input_names, r.inputNames, sizeof(s.input_names));
  for (size_t i = 0; i < sizeof(s.input_names) / sizeof(s.input_names[0]); ++i) {
    char* name = s.input_names[i];
    if (name[0] != '\0' || header.input_names[i] == nullptr) continue;
    std::strncpy(name, header.input_names[i], sizeof(s.input_names[i]) - 1);
    name[sizeof(s.input_names[i]) - 1] = '\0';
  }
  s.alarm_bits = r.alarmBits;
  return s;
}

bbk_alarm_t ToAlarm(const AlarmRecord& a) {
  bbk_alarm_t alarm{};
  alarm.start = ToTime(a.from);
  alarm.end = ToTime(a.to);
  static_assert(sizeof(alarm.text) == sizeof(a.ainfo));
  std::memcpy(alarm.text, a.ainfo, sizeof(alarm.text));
  alarm.text[sizeof(alarm.text) - 1] = '\0';
  alarm.type = a.type;
  alarm.bj = a.bj;
  alarm.ch = a.ch;
  alarm.step = a.step;
  return alarm;
}

}  // namespace

bool AnalyzeDay(const DayRecords& day, const bbk_header_t& header, int32_t clock_utc_offset_s,
                Analysis* out, std::string* error) {
  std::vector<bbk_status_t> samples;
  samples.reserve(day.status.size());
  for (const StatusRecord& r : day.status) samples.push_back(ToSample(r, header));
  std::vector<bbk_alarm_t> alarms;
  alarms.reserve(day.alarms.size());
  for (const AlarmRecord& a : day.alarms) alarms.push_back(ToAlarm(a));
  bbk_analysis_options_t options = BBK_ANALYSIS_OPTIONS_INIT;
  options.clock_utc_offset_s = clock_utc_offset_s;
  bbk_analysis_t* analysis = nullptr;
  bbk_error_t failure{};
  if (bbk_analyze_samples(samples.data(), samples.size(), alarms.data(), alarms.size(), &options,
                          &analysis, &failure) != BBK_OK) {
    *error = std::string("cannot analyse the day: ") + failure.message;
    return false;
  }
  out->reset(analysis);
  return true;
}

}  // namespace tools
}  // namespace bbkconv
