#include "tests/tools/driving_day.h"

#include <bbkconv/bbk.h>

#include <cstring>
#include <memory>
#include <stdexcept>

namespace bbkconv_test {
namespace {

constexpr double kStepDegrees = 0.00108;  // 40 km/h for 10 s along latitude 22.5
constexpr int kParkedSamples = 60;

struct WriterRelease {
  void operator()(bbk_writer_t* w) const { bbk_writer_close(w); }
};

void Check(int code, const bbk_error_t& error) {
  if (code != BBK_OK) throw std::runtime_error(std::string("bbk_writer: ") + error.message);
}

bbk_time_t At(int seconds) {
  bbk_time_t t{};
  t.year = 2026;
  t.month = 12;
  t.day = 22;
  t.hour = static_cast<uint16_t>(8 + seconds / 3600);
  t.minute = static_cast<uint16_t>(seconds / 60 % 60);
  t.second = static_cast<uint16_t>(seconds % 60);
  return t;
}

// Sample i: its phase decides speed, course and how far east it is.
bbk_status_t Sample(int i, const DayTexts& texts) {
  const int trip1 = kParkedSamples, stop = trip1 + kTripSamples;
  const int trip2 = stop + kParkedSamples, park = trip2 + kTripSamples;
  bbk_status_t s{};
  s.time = At(i * 10);
  s.position_valid = 1;
  const bool east = i >= trip1 && i < stop;
  const bool west = i >= trip2 && i < park;
  const int steps = i < trip1   ? 0
                    : i < stop  ? i - trip1
                    : i < trip2 ? kTripSamples
                    : i < park  ? kTripSamples - (i - trip2)
                                : 0;
  s.latitude_deg = 22.5;
  s.longitude_deg = 114.0 + steps * kStepDegrees;
  s.speed_kmh = east || west ? 40 : 0;
  s.course_deg = west ? 270 : 90;
  s.temperature_outside_valid = 1;
  s.temperature_outside_c = 5.5;
  std::strncpy(s.input_names[0], texts.input_name.c_str(), sizeof(s.input_names[0]) - 1);
  return s;
}

bbk_alarm_t Alarm(uint16_t type, int from_s, int to_s, const std::string& text) {
  bbk_alarm_t a{};
  a.start = At(from_s);
  a.end = At(to_s);
  a.type = type;
  std::strncpy(a.text, text.c_str(), sizeof(a.text) - 1);
  return a;
}

}  // namespace

std::string WriteDrivingDay(const std::string& path, const DayTexts& texts) {
  bbk_error_t error{};
  bbk_writer_t* raw = nullptr;
  Check(bbk_writer_open(path.c_str(), nullptr, &raw, &error), error);
  std::unique_ptr<bbk_writer_t, WriterRelease> writer(raw);
  bbk_write_header_t header{};
  header.date = "2026-12-22 08:00:00";
  header.terminal_id = texts.terminal_id.c_str();
  header.input_names[0] = texts.input_name.c_str();
  Check(bbk_writer_set_header(writer.get(), &header, &error), error);
  for (int i = 0; i < kDrivingSamples; ++i) {
    const bbk_status_t s = Sample(i, texts);
    Check(bbk_writer_add_status(writer.get(), &s, &error), error);
  }
  const bbk_alarm_t alarms[] = {Alarm(15, 15 * 60, 15 * 60 + 30, texts.alarm_text),
                                Alarm(5, 30 * 60, 30 * 60 + 10, texts.alarm_text)};
  for (const bbk_alarm_t& a : alarms) Check(bbk_writer_add_alarm(writer.get(), &a, &error), error);
  Check(bbk_writer_finish(writer.get(), &error), error);
  return path;
}

}  // namespace bbkconv_test
