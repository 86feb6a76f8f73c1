/*
 * Feeds a day's status and alarm records to the analysis builder of the C interface. AnalyzeDay
 * constructs a DayAnalysis, adds the samples, then the alarms, and calls Finish for the result;
 * each record is converted to its C struct just before it is added. The first failure sets failed_
 * and leaves its message in failure_, after which further additions do nothing and Finish reports
 * that message.
 */
#include "day_analysis.h"

#include <cstring>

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
  // Without a valid position the coordinates, speed and course stay 0 from the initialisation,
  // whatever the record holds.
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
    // A name in the record wins; the header's name only fills an empty slot. The strings header
    // points to are read for each sample, so they must live until the last one is added.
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
  // Ends the text even when ainfo fills the slot without a NUL, at the cost of its last byte.
  alarm.text[sizeof(alarm.text) - 1] = '\0';
  alarm.type = a.type;
  alarm.bj = a.bj;
  alarm.ch = a.ch;
  alarm.step = a.step;
  return alarm;
}

}  // namespace

DayAnalysis::DayAnalysis(const bbk_header_t& header, int32_t clock_utc_offset_s) : header_(header) {
  bbk_analysis_options_t options = BBK_ANALYSIS_OPTIONS_INIT;
  options.clock_utc_offset_s = clock_utc_offset_s;
  bbk_analysis_builder_t* builder = nullptr;
  // A constructor returns no code, so a failed open is remembered here and comes out at Finish.
  failed_ = bbk_analysis_builder_open(&options, &builder, &failure_) != BBK_OK;
  builder_.reset(builder);
}

void DayAnalysis::AddSample(const StatusRecord& r) {
  if (failed_) return;
  const bbk_status_t sample = ToSample(r, header_);
  failed_ = bbk_analysis_builder_add(builder_.get(), &sample, 1, nullptr, 0, &failure_) != BBK_OK;
}

void DayAnalysis::AddAlarm(const AlarmRecord& a) {
  if (failed_) return;
  const bbk_alarm_t alarm = ToAlarm(a);
  failed_ = bbk_analysis_builder_add(builder_.get(), nullptr, 0, &alarm, 1, &failure_) != BBK_OK;
}

bool DayAnalysis::Finish(Analysis* out, std::string* error) {
  bbk_analysis_t* analysis = nullptr;
  // failed_ is tested first, so the builder is not asked to finish after a failure and the earlier
  // message is kept. On failure *out stays as it was.
  if (failed_ || bbk_analysis_builder_finish(builder_.get(), &analysis, &failure_) != BBK_OK) {
    *error = std::string("cannot analyse the day: ") + failure_.message;
    return false;
  }
  out->reset(analysis);
  return true;
}

bool AnalyzeDay(const DayRecords& day, const bbk_header_t& header, int32_t clock_utc_offset_s,
                Analysis* out, std::string* error) {
  DayAnalysis analysis(header, clock_utc_offset_s);
  for (const StatusRecord& r : day.status) analysis.AddSample(r);
  for (const AlarmRecord& a : day.alarms) analysis.AddAlarm(a);
  return analysis.Finish(out, error);
}

}  // namespace tools
}  // namespace bbkconv
