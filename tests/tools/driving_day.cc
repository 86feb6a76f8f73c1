/*
 * Plans an hour of parking and driving with the day builder and streams it through the C writer
 * handle: header first, then every sample, then the alarms, then finish. The ignition alarm is
 * derived from the samples while they are written, so it follows the plan. A failing call throws,
 * and the owning pointer still closes the writer.
 */
#include "tests/tools/driving_day.h"

#include <bbkconv/bbk.h>

#include <cstring>
#include <memory>
#include <stdexcept>

#include "tests/analytics/day_builder.h"

namespace bbkconv_test {
namespace {

constexpr uint16_t kAccType = 17;
constexpr uint16_t kOverSpeedType = 15;
constexpr uint16_t kInput1Type = 5;
// Bits 1 and 12, together 0x1002; a sample counts as ignition on when either is set.
constexpr uint32_t kIgnitionBits = (1u << 1) | (1u << 12);

struct WriterRelease {
  void operator()(bbk_writer_t* w) const { bbk_writer_close(w); }
};

void Check(int code, const bbk_error_t& error) {
  if (code != BBK_OK) throw std::runtime_error(std::string("bbk_writer: ") + error.message);
}

BuiltDay Plan() {
  DayPlan plan;
  plan.start = bbk_time_t{2026, 12, 22, 8, 0, 0, 0, 0};
  plan.latitude_deg = 22.5;
  plan.longitude_deg = 114.0;
  plan.step_s = 10;
  // At one sample per 10 s this gives 60 + 90 + 60 + 90 + 60 = 360 samples, the count
  // WriteDrivingDay insists on.
  plan.segments = {Stand(600, false), Drive(900, 40, 90), Stand(600, true), Drive(900, 40, 270),
                   Stand(600, false)};
  return BuildDay(plan);
}

bbk_alarm_t Alarm(uint16_t type, const bbk_time_t& start, const bbk_time_t& end,
                  const std::string& text) {
  bbk_alarm_t a{};
  a.start = start;
  a.end = end;
  a.type = type;
  // Copies at most one byte less than the field; the zeroed struct supplies the terminator, so
  // longer texts are cut.
  std::strncpy(a.text, text.c_str(), sizeof(a.text) - 1);
  return a;
}

bbk_time_t At(uint16_t minute, uint16_t second) {
  return bbk_time_t{2026, 12, 22, 8, minute, second, 0, 0};
}

}  // namespace

std::string WriteDrivingDay(const std::string& path, const DayTexts& texts) {
  BuiltDay day = Plan();
  if (day.samples.size() != kDrivingSamples) throw std::runtime_error("the plan changed");
  bbk_error_t error{};
  bbk_writer_t* raw = nullptr;
  Check(bbk_writer_open(path.c_str(), nullptr, &raw, &error), error);
  std::unique_ptr<bbk_writer_t, WriterRelease> writer(raw);
  bbk_write_header_t header{};
  header.date = "2026-12-22 08:00:00";
  header.terminal_id = texts.terminal_id.c_str();
  header.input_names[0] = texts.input_name.c_str();
  Check(bbk_writer_set_header(writer.get(), &header, &error), error);
  const bbk_status_t* first_on = nullptr;
  const bbk_status_t* last_on = nullptr;
  // Iterates by reference because first_on and last_on keep pointers into the vector, which must
  // not be resized before the alarms are built.
  for (bbk_status_t& s : day.samples) {
    s.temperature_outside_valid = 1;
    s.temperature_outside_c = 5.5;
    if ((s.alarm_bits & kIgnitionBits) != 0) {
      if (first_on == nullptr) first_on = &s;
      last_on = &s;
    }
    Check(bbk_writer_add_status(writer.get(), &s, &error), error);
  }
  if (first_on == nullptr) throw std::runtime_error("the plan has no ignition");
  // Samples 60 to 299 have the ignition on, so the first alarm runs from 08:10:00 to 08:49:50.
  const bbk_alarm_t alarms[] = {Alarm(kAccType, first_on->time, last_on->time, ""),
                                Alarm(kOverSpeedType, At(15, 0), At(15, 30), texts.alarm_text),
                                Alarm(kInput1Type, At(30, 0), At(30, 10), texts.alarm_text)};
  for (const bbk_alarm_t& a : alarms) Check(bbk_writer_add_alarm(writer.get(), &a, &error), error);
  Check(bbk_writer_finish(writer.get(), &error), error);
  return path;
}

}  // namespace bbkconv_test
