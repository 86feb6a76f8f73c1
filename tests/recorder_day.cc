/*
 * Builds a repeatable set of fleet recorder records and hands them to the library's writers. Each
 * value is computed from a sample index or a second since midnight, so the same plan gives the
 * same records. Make runs one loop per group of families, with the small builders filling single
 * records, and the Write methods then pass the stored vectors and headers on without changing
 * them. Personnel are produced twice, as records and as JSON text, and both take their times from
 * PersonSecond so that they agree.
 */
#include "tests/recorder_day.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tests/test_util.h"

namespace bbkconv_test {
namespace {

constexpr size_t kSecondsPerDay = 86400;
constexpr size_t kSecondsPerAlarm = 3600;
constexpr size_t kSecondsPerEvent = 1800;

// Carries whole days into the day field: second 90061 gives day 23 at 01:01:01. The month is
// fixed, so dates stay within December while second is below 864000.
SYSTEMTIME AtSecond(size_t second) {
  const size_t in_day = second % kSecondsPerDay;
  return MakeTime(2026, 12, static_cast<uint16_t>(22 + second / kSecondsPerDay),
                  static_cast<uint16_t>(in_day / 3600), static_cast<uint16_t>(in_day / 60 % 60),
                  static_cast<uint16_t>(in_day % 60));
}

std::string TimeText(size_t second) {
  const SYSTEMTIME t = AtSecond(second);
  char text[40];  // room for any field values
  std::snprintf(text, sizeof(text), "%d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond);
  return text;
}

HeaderInfo Header(const char* camera_id) {
  HeaderInfo info;
  // Zeroing first leaves the fields not set below at zero.
  std::memset(&info, 0, sizeof(info));
  std::strcpy(info.terminalId, RecorderDay::kRecorderId);
  std::strcpy(info.cmp, "fleet");
  std::strcpy(info.bwcId, camera_id);
  for (int i = 0; i < 9; ++i) {
    std::snprintf(info.inputNames[i], sizeof(info.inputNames[i]), "in%d", i);
  }
  return info;
}

// Sample `index` of either kind, at second, along the day's route: the two
// kinds share these fields.
template <typename Sample>
Sample RouteSample(size_t index, size_t second, size_t speed_range, float voltage) {
  // Compiles for both record types because they use the same field names; what differs between
  // them is added by the callers.
  Sample r;
  std::memset(&r, 0, sizeof(r));
  r.time = AtSecond(second);
  r.gpsValid = 1;
  // Position follows the sample index, not the time, so a sparser plan moves just as far per
  // sample: index 100 lies at 114.001, 22.5005.
  r.gps0 = 114.0 + static_cast<double>(index) / 100000.0;
  r.gps1 = 22.5 + static_cast<double>(index) / 200000.0;
  r.speed = static_cast<uint16_t>(index % speed_range);
  r.direction = static_cast<uint16_t>(index % 360);
  r.voltageValid = 1;
  r.voltage = voltage;
  r.tempInValid = 1;
  r.tempIn = static_cast<float>(index % 40);
  return r;
}

StatusRecord StatusSample(size_t index, size_t second) {
  StatusRecord r = RouteSample<StatusRecord>(index, second, 90, 12.5f);
  // Samples 0, 50, 100 and so on carry alarm bits 0 and 2; the rest carry none.
  r.alarmBits = index % 50 == 0 ? 0x5u : 0u;
  r.inputsValid = 1;
  // Input k shows bit k of the index, so sample 5 has inputs 0 and 2 high. The pattern repeats
  // after 512 samples.
  for (size_t k = 0; k < 9; ++k) r.inputLevel[k] = static_cast<uint8_t>((index >> k) & 1);
  return r;
}

CompactStatusRecord CameraSample(size_t index, size_t second) {
  CompactStatusRecord r = RouteSample<CompactStatusRecord>(index, second, 60, 3.5f);
  r.gsensorValid = 1;
  r.gx = 0.5f;
  return r;
}

AlarmRecord Alarm(size_t hour) {
  AlarmRecord a;
  std::memset(&a, 0, sizeof(a));
  // The alarm lasts 300 seconds well inside its hour, so alarms of neighbouring hours never
  // overlap: hour 1 runs from 01:01:40 to 01:06:40.
  a.from = AtSecond(hour * kSecondsPerAlarm + 100);
  a.to = AtSecond(hour * kSecondsPerAlarm + 400);
  // Types cycle through 1 to 7, so hour 7 has type 1 again.
  a.type = static_cast<uint16_t>(1 + hour % 7);
  std::snprintf(a.ainfo, sizeof(a.ainfo), "alarm at hour %zu", hour);
  return a;
}

BwcEventRecord Event(size_t half_hour) {
  BwcEventRecord e;
  std::memset(&e, 0, sizeof(e));
  e.time = AtSecond(half_hour * kSecondsPerEvent + 45);
  e.ctype = static_cast<uint32_t>(half_hour % 3);
  e.mtype = 2;
  std::snprintf(e.ekey, sizeof(e.ekey), "E%02zu", half_hour);
  std::strcpy(e.bwcs, RecorderDay::kCameraId);
  return e;
}

// The second of personnel record i.
size_t PersonSecond(const RecorderDay::Plan& plan, size_t i) {
  // Multiplying before dividing keeps the rounding from adding up: with 1000 records a day, record
  // 1 is at second 86 and record 999 at 86313. The plan's people_per_day must not be zero.
  return i * kSecondsPerDay / plan.people_per_day;
}

// Personnel record i: each duty opens with a login and closes with a
// logout, with case records between.
PinfoRecord Person(const RecorderDay::Plan& plan, size_t i) {
  PinfoRecord p;
  std::memset(&p, 0, sizeof(p));
  std::strcpy(p.pid, "P7");
  p.time = AtSecond(PersonSecond(plan, i));
  const size_t in_duty = i % plan.people_per_duty;
  // With four records per duty the kinds run 1, 0, 0, 2 and start again. With one per duty the
  // login test wins, so each record is a login.
  p.kind = in_duty == 0 ? 1 : in_duty == plan.people_per_duty - 1 ? 2 : 0;
  // Logins and logouts keep -1 here; case records overwrite it below.
  p.at = -1;
  if (p.kind == 0) {
    std::snprintf(p.cid, sizeof(p.cid), "C%zu", i % 100000);
    p.pt = 1;
    p.at = 1;
    p.cat = 2;
    p.ra = 3;
  }
  return p;
}

// The personnel of people_count records as pinfo JSON: one duty entry per
// people_per_duty records, each with that many case items.
std::string PeopleJson(const RecorderDay::Plan& plan, size_t people_count) {
  std::string json = "{\"pinfo\": [";
  for (size_t duty = 0; duty * plan.people_per_duty < people_count; ++duty) {
    const size_t first = duty * plan.people_per_duty;
    // The last duty may be cut short: 10 records at four per duty give ranges 0-4, 4-8 and 8-10,
    // and the logout time is then that of record 9.
    const size_t end = std::min(people_count, first + plan.people_per_duty);
    if (duty > 0) json += ", ";
    json += "{\"pid\": \"P7\", \"lgt\": \"" + TimeText(PersonSecond(plan, first)) +
            "\", \"lot\": \"" + TimeText(PersonSecond(plan, end - 1)) + "\", \"ca\": [";
    // The first and last records of a duty also become case items here, while Person leaves their
    // case fields unset.
    for (size_t i = first; i < end; ++i) {
      if (i > first) json += ", ";
      json += "{\"t\": \"" + TimeText(PersonSecond(plan, i)) + "\", \"cid\": \"C" +
              std::to_string(i % 100000) + "\", \"pt\": 1, \"cat\": 2, \"ra\": 3, \"at\": 1}";
    }
    json += "]}";
  }
  return json + "]}";
}

}  // namespace

RecorderDay RecorderDay::Make(const Plan& plan) {
  RecorderDay day;
  day.info = Header("");
  day.camera_info = Header(kCameraId);
  size_t index = 0;
  // Both vectors grow in step, so entry n of status and of camera share their time and position.
  for (size_t second = plan.first_sample; second < plan.seconds; second += plan.sample_every) {
    day.status.push_back(StatusSample(index, second));
    day.camera.push_back(CameraSample(index, second));
    ++index;
  }
  for (size_t hour = 0; hour * kSecondsPerAlarm < plan.seconds; ++hour) {
    day.alarms.push_back(Alarm(hour));
  }
  for (size_t half_hour = 0; half_hour * kSecondsPerEvent < plan.seconds; ++half_hour) {
    day.events.push_back(Event(half_hour));
  }
  // Bus records start at midnight whatever first_sample is. The offsets 5, 9 and 7 give the three
  // kinds different times within one step.
  for (size_t second = 0; second < plan.seconds; second += plan.bus_every) {
    ObdRecord o{};
    o.time = AtSecond(second + 5);
    o.Speed = static_cast<uint32_t>(second % 97);
    o.Engline_rpm = static_cast<uint32_t>(800 + second % 1000);
    day.obd.push_back(o);
    CarBusRecord c{};
    c.time = AtSecond(second + 9);
    c.rpm = 900;
    day.car.push_back(c);
    TransitBusRecord t{};
    t.time = AtSecond(second + 7);
    day.transit.push_back(t);
  }
  // Scales the daily count to the span, rounding down: 43200 seconds at 1000 a day gives 500
  // records, the last of which still falls before the span ends.
  const size_t people_count = plan.seconds * plan.people_per_day / kSecondsPerDay;
  for (size_t i = 0; i < people_count; ++i) day.people.push_back(Person(plan, i));
  day.people_json = PeopleJson(plan, people_count);
  return day;
}

bool RecorderDay::WriteStatus(const std::string& path) const {
  return ConvertBBKStructToBsonFile(kRecorderId, kDate, &status, path.c_str(), &info);
}

bool RecorderDay::WriteFull(const std::string& path) const {
  // Neither the camera samples nor people_json go into this call; personnel are passed as records.
  return ConvertBBKStructToBsonFile_BWC(&info, kDate, &status, path.c_str(), &people, &events,
                                        &alarms, &obd, &transit, &car);
}

bool RecorderDay::WriteCamera(const std::string& path) const {
  return ConvertBWCStructToBsonFile(&camera_info, kDate, &camera, path.c_str(), &events, &alarms);
}

}  // namespace bbkconv_test
