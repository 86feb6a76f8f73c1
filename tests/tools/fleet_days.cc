/*
 * Lays out synthetic vehicle days as day-builder plans and writes their samples and alarms with
 * the C writer handle. Plans and alarms both count seconds of the same day and turn them into
 * times through KeyOfDaySecond, so an alarm can be placed against a drive by plain arithmetic. A
 * failing writer call throws, and the handle is closed on that path too.
 */
#include "tests/tools/fleet_days.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace bbkconv_test {
namespace {

constexpr int64_t kSecondsPerDay = 86400;

int64_t DayKey() {
  bbk_time_t t{};
  t.year = 2026;
  t.month = 12;
  t.day = 22;
  return bbk_time_to_seconds(&t);
}

struct WriterClose {
  void operator()(bbk_writer_t* w) const { bbk_writer_close(w); }
};

void Check(int code, const bbk_error_t& error) {
  if (code != BBK_OK) throw std::runtime_error(error.message);
}

DayPlan PlanFrom(int32_t second, int64_t step_s, std::vector<Segment> segments) {
  DayPlan plan;
  plan.start = TimeOfKey(KeyOfDaySecond(second));
  plan.latitude_deg = 22.5;
  plan.longitude_deg = 114.0;
  plan.step_s = step_s;
  plan.carries_ignition = false;
  plan.segments = std::move(segments);
  return plan;
}

}  // namespace

// Adds without a range check: 86400 gives midnight of the following day.
int64_t KeyOfDaySecond(int32_t second) { return DayKey() + second; }

bbk_alarm_t FleetAlarm(uint16_t type, int32_t start, int32_t end, const std::string& text) {
  bbk_alarm_t a{};
  a.start = TimeOfKey(KeyOfDaySecond(start));
  a.end = TimeOfKey(KeyOfDaySecond(end));
  a.type = type;
  a.text_is_utf8 = 1;
  // Cuts a text that does not fit and still terminates it.
  std::snprintf(a.text, sizeof(a.text), "%s", text.c_str());
  return a;
}

// Takes the samples by value because the temperatures are filled in here; the caller's vector
// stays as it was.
void WriteFleetDay(const std::string& path, std::vector<bbk_status_t> samples,
                   const std::vector<bbk_alarm_t>& alarms, const FleetFile& file) {
  bbk_error_t error;
  bbk_writer_t* opened = nullptr;
  Check(bbk_writer_open(path.c_str(), nullptr, &opened, &error), error);
  const std::unique_ptr<bbk_writer_t, WriterClose> writer(opened);
  bbk_write_header_t texts{};
  texts.date = "2026-12-22 06:00:00";
  texts.terminal_id = file.terminal_id.c_str();
  texts.input_names[0] = file.input1_name.c_str();
  Check(bbk_writer_set_header(writer.get(), &texts, &error), error);
  for (bbk_status_t& s : samples) {
    if (file.temperatures) {
      const double second = static_cast<double>(bbk_time_to_seconds(&s.time) % kSecondsPerDay);
      s.temperature_inside_valid = s.temperature_outside_valid = 1;
      // Inside swings between 17 and 23, repeating about every 12.6 hours; outside peaks at 10
      // when second is about 31416 and is still falling at the end of the day.
      s.temperature_inside_c = 20 + 3 * std::sin(second / 7200.0);
      s.temperature_outside_c = 4 + 6 * std::sin(second / 20000.0);
    }
    Check(bbk_writer_add_status(writer.get(), &s, &error), error);
  }
  for (const bbk_alarm_t& a : alarms) Check(bbk_writer_add_alarm(writer.get(), &a, &error), error);
  Check(bbk_writer_finish(writer.get(), &error), error);
}

DayPlan FourTripDay() {
  // The segments add up to 19500 s, so the day ends at 11:25:00; the trips start at 06:30, 07:00,
  // 10:05 and 10:45.
  return PlanFrom(6 * 3600, 5,
                  {Stand(1800, false), Drive(1200, 50, 90), Stand(600, false), Drive(900, 40, 0),
                   Stand(2400, false), Gap(7200), Stand(600, false), Drive(1800, 60, 270),
                   Stand(600, false), Drive(600, 30, 180), Stand(1800, false)});
}

std::vector<bbk_alarm_t> FourTripAlarms() {
  const int32_t t0 = 6 * 3600;
  // Trip 1 covers offsets 1800 to 3000, so both over-speed alarms fall inside it, 40 s apart; the
  // input alarm falls in the stand after it, 3000 to 3600.
  return {FleetAlarm(15, t0 + 2000, t0 + 2060, "over speed"),
          FleetAlarm(15, t0 + 2100, t0 + 2120, "over speed"),
          FleetAlarm(5, t0 + 3100, t0 + 3400, "door open")};
}

DayPlan StopAndGoDay() {
  std::vector<Segment> segments = {Stand(6 * 3600, false)};
  for (int i = 0; i < 36; ++i) {
    // The remainders vary the drives without random numbers, so each run gives the same day. For i
    // = 1: 630 s at 37 km/h heading 47, then a stand of 320 s.
    segments.push_back(Drive(600 + 30 * (i % 19), 30 + (i * 7) % 50, (i * 47) % 360));
    segments.push_back(Stand(300 + 20 * (i % 29), false));
  }
  int64_t used = 0;
  for (const Segment& s : segments) used += s.seconds;
  // Fills the day to exactly 86400 s. The segments so far use 71750 s, leaving 14650; longer
  // drives or stands must keep this remainder positive.
  segments.push_back(Stand(kSecondsPerDay - used, false));
  return PlanFrom(0, 1, std::move(segments));
}

std::vector<bbk_alarm_t> StopAndGoAlarms() {
  std::vector<bbk_alarm_t> alarms;
  for (int i = 0; i < 300; ++i) {
    // One alarm of 30 s every 200 s, with types 5 to 8 in turn, so the same type returns after 800
    // s. The last one starts at 22:36:40, well after the final drive.
    const int32_t start = 6 * 3600 + i * 200;
    alarms.push_back(FleetAlarm(static_cast<uint16_t>(5 + i % 4), start, start + 30, "alarm"));
  }
  return alarms;
}

}  // namespace bbkconv_test
