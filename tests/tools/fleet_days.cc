#include "tests/tools/fleet_days.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace bbkconv_test {
namespace {

constexpr double kEarthRadiusM = 6371008.8;
constexpr double kPi = 3.14159265358979323846;
constexpr uint16_t kYear = 2026, kMonth = 12, kDay = 22;

bbk_time_t TimeOfSecond(int32_t second) {
  bbk_time_t t{};
  // Seconds past the day run into the next ones.
  t.year = kYear;
  t.month = kMonth;
  t.day = static_cast<uint16_t>(kDay + second / 86400);
  second %= 86400;
  t.hour = static_cast<uint16_t>(second / 3600);
  t.minute = static_cast<uint16_t>(second / 60 % 60);
  t.second = static_cast<uint16_t>(second % 60);
  return t;
}

struct WriterClose {
  void operator()(bbk_writer_t* w) const { bbk_writer_close(w); }
};

void Check(int code, const bbk_error_t& error) {
  if (code != BBK_OK) throw std::runtime_error(error.message);
}

}  // namespace

Leg Drive(int32_t seconds, double speed_kmh, double heading_deg) {
  return {Leg::kDrive, seconds, speed_kmh, heading_deg};
}
Leg Stand(int32_t seconds) { return {Leg::kStand, seconds}; }
Leg Gap(int32_t seconds) { return {Leg::kGap, seconds}; }

std::vector<bbk_status_t> FleetSamples(const FleetDaySpec& spec) {
  std::vector<bbk_status_t> samples;
  double lat = spec.latitude_deg, lon = spec.longitude_deg;
  int32_t second = spec.start_second;
  for (const Leg& leg : spec.legs) {
    if (leg.kind == Leg::kGap) {
      second += leg.seconds;
      continue;
    }
    for (int32_t s = 0; s < leg.seconds; s += spec.step_s, second += spec.step_s) {
      bbk_status_t r{};
      r.time = TimeOfSecond(second);
      r.position_valid = 1;
      r.latitude_deg = lat;
      r.longitude_deg = lon;
      r.speed_kmh = leg.speed_kmh;
      r.course_deg = leg.heading_deg;
      if (spec.temperatures) {
        r.temperature_inside_valid = r.temperature_outside_valid = 1;
        r.temperature_inside_c = 20 + 3 * std::sin(second / 7200.0);
        r.temperature_outside_c = 4 + 6 * std::sin(second / 20000.0);
      }
      const double metres = leg.speed_kmh / 3.6 * spec.step_s;
      const double h = leg.heading_deg * kPi / 180;
      lat += metres * std::cos(h) / kEarthRadiusM * 180 / kPi;
      lon += metres * std::sin(h) / (kEarthRadiusM * std::cos(lat * kPi / 180)) * 180 / kPi;
      samples.push_back(r);
    }
  }
  return samples;
}

bbk_alarm_t FleetAlarm(uint16_t type, int32_t start, int32_t end, const std::string& text) {
  bbk_alarm_t a{};
  a.start = TimeOfSecond(start);
  a.end = TimeOfSecond(end);
  a.type = type;
  a.text_is_utf8 = 1;
  std::snprintf(a.text, sizeof(a.text), "%s", text.c_str());
  return a;
}

void WriteFleetDay(const std::string& path, const FleetDaySpec& spec,
                   const std::vector<bbk_alarm_t>& alarms) {
  bbk_error_t error;
  bbk_writer_t* opened = nullptr;
  Check(bbk_writer_open(path.c_str(), nullptr, &opened, &error), error);
  const std::unique_ptr<bbk_writer_t, WriterClose> writer(opened);
  bbk_write_header_t header{};
  header.date = "2026-12-22 06:00:00";
  header.terminal_id = spec.terminal_id.c_str();
  header.input_names[0] = spec.input1_name.c_str();
  Check(bbk_writer_set_header(writer.get(), &header, &error), error);
  for (const bbk_status_t& s : FleetSamples(spec)) {
    Check(bbk_writer_add_status(writer.get(), &s, &error), error);
  }
  for (const bbk_alarm_t& a : alarms) Check(bbk_writer_add_alarm(writer.get(), &a, &error), error);
  Check(bbk_writer_finish(writer.get(), &error), error);
}

FleetDaySpec FourTripDay() {
  FleetDaySpec spec;
  spec.step_s = 5;
  spec.legs = {Stand(1800), Drive(1200, 50, 90), Stand(600), Drive(900, 40, 0),
               Stand(2400), Gap(7200),           Stand(600), Drive(1800, 60, 270),
               Stand(600),  Drive(600, 30, 180), Stand(1800)};
  return spec;
}

std::vector<bbk_alarm_t> FourTripAlarms() {
  const int32_t t0 = FourTripDay().start_second;
  return {FleetAlarm(15, t0 + 2000, t0 + 2060, "over speed"),
          FleetAlarm(15, t0 + 2100, t0 + 2120, "over speed"),
          FleetAlarm(5, t0 + 3100, t0 + 3400, "door open")};
}

FleetDaySpec StopAndGoDay() {
  FleetDaySpec spec;
  spec.start_second = 0;
  spec.legs.push_back(Stand(6 * 3600));
  for (int i = 0; i < 36; ++i) {
    spec.legs.push_back(Drive(600 + 30 * (i % 19), 30 + (i * 7) % 50, (i * 47) % 360));
    spec.legs.push_back(Stand(300 + 20 * (i % 29)));
  }
  int32_t used = 0;
  for (const Leg& leg : spec.legs) used += leg.seconds;
  spec.legs.push_back(Stand(86400 - used));
  return spec;
}

std::vector<bbk_alarm_t> StopAndGoAlarms() {
  std::vector<bbk_alarm_t> alarms;
  for (int i = 0; i < 300; ++i) {
    const int32_t start = 6 * 3600 + i * 200;
    alarms.push_back(FleetAlarm(static_cast<uint16_t>(5 + i % 4), start, start + 30, "alarm"));
  }
  return alarms;
}

}  // namespace bbkconv_test
