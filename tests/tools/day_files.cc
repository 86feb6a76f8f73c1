/*
 * Builds short recorder and camera days in memory and stores them through the library's conversion
 * functions. Every writer takes its samples from StatusDay or CameraDay, adds the records its kind
 * of file needs and hands the outcome of the conversion to Check, so a refused write throws and a
 * returned path means the library reported success. Records are zeroed before their fields are
 * set, which leaves unset fields 0 and unset texts empty.
 */
#include "tests/tools/day_files.h"

#include <cstring>

#include "tests/test_util.h"

namespace bbkconv_test {
namespace {

constexpr char kDate[] = "2026-12-22 10:00:00";
// At puts the sample index straight into the seconds field, with no carry into minutes, so this
// must not exceed 60.
constexpr int kSamples = 12;

HeaderInfo Info(const char* bwc_id) {
  HeaderInfo info;
  // The zeroing also ends the texts: each inputNames entry gets one letter, 'A' to 'I', and the
  // byte after it stays 0.
  std::memset(&info, 0, sizeof(info));
  std::strcpy(info.terminalId, kRecorderId);
  std::strcpy(info.cmp, "fleet");
  std::strcpy(info.bwcId, bwc_id);
  for (int i = 0; i < 9; ++i) info.inputNames[i][0] = static_cast<char>('A' + i);
  return info;
}

SYSTEMTIME At(int second) { return MakeTime(2026, 12, 22, 10, 0, static_cast<uint16_t>(second)); }

AlarmRecord Alarm() {
  AlarmRecord a;
  std::memset(&a, 0, sizeof(a));
  a.from = At(2);
  a.to = At(3);
  a.type = 20;
  a.utf8 = 1;
  // The angle brackets, ampersand and quotes are characters that markup and CSV output have to
  // escape.
  std::strcpy(a.ainfo, "door <open> & \"shut\"");
  return a;
}

BwcEventRecord Event() {
  BwcEventRecord e;
  std::memset(&e, 0, sizeof(e));
  e.time = At(8);
  e.mtype = 3;
  e.stype = 4;
  std::strcpy(e.pid, "P1");
  std::strcpy(e.kinfo, "bag & tag");
  return e;
}

void Check(bool written, const std::string& path) {
  if (!written) throw std::runtime_error("the library did not write " + path);
}

}  // namespace

std::vector<StatusRecord> StatusDay() {
  std::vector<StatusRecord> day(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    StatusRecord& r = day[i];
    std::memset(&r, 0, sizeof(r));
    r.time = At(i);
    // Samples 5 and 6 still get coordinates below, so this flag alone tells a reader that they
    // have no fix.
    r.gpsValid = i == 5 || i == 6 ? 0 : 1;
    // gps1 is the latitude and gps0 the longitude; the last sample, i = 11, lies at 22.5011,
    // 114.0011.
    r.gps1 = 22.5 + i / 10000.0;
    r.gps0 = 114.0 + i / 10000.0;
    r.speed = 36;
    r.direction = 90;
    r.voltageValid = 1;
    r.voltage = 12.5f;
  }
  return day;
}

std::vector<CompactStatusRecord> CameraDay() {
  std::vector<CompactStatusRecord> day(kSamples);
  for (int i = 0; i < kSamples; ++i) {
    CompactStatusRecord& r = day[i];
    std::memset(&r, 0, sizeof(r));
    r.time = At(i);
    r.gpsValid = 1;
    r.gps1 = 22.5 + i / 10000.0;
    r.gps0 = 114.0 + i / 10000.0;
    r.speed = 36;
    r.direction = 90;
  }
  return day;
}

std::string WriteStatusFile(const std::string& path) {
  const std::vector<StatusRecord> day = StatusDay();
  const HeaderInfo info = Info("");
  // The recorder id travels inside info, so the id argument is null; WritePlainFile does the
  // reverse.
  Check(ConvertBBKStructToBsonFile(nullptr, kDate, &day, path.c_str(), &info), path);
  return path;
}

std::string WritePlainFile(const std::string& path) {
  const std::vector<StatusRecord> day = StatusDay();
  Check(ConvertBBKStructToBsonFile(kRecorderId, kDate, &day, path.c_str(), nullptr), path);
  return path;
}

std::string WritePeopleFile(const std::string& path) {
  const std::vector<StatusRecord> day = StatusDay();
  std::vector<PinfoRecord> people(2);
  for (size_t k = 0; k < people.size(); ++k) {
    std::memset(&people[k], 0, sizeof(PinfoRecord));
    std::strcpy(people[k].pid, "P1");
    // The two records share a pid and differ in kind (1 and 2) and in time (10:00:00 and
    // 10:00:10), both within the track's twelve seconds.
    people[k].kind = static_cast<int8_t>(k + 1);
    people[k].at = -1;
    people[k].cat = 255;
    people[k].ra = 255;
    people[k].time = At(static_cast<int>(k) * 10);
  }
  const HeaderInfo info = Info("");
  Check(ConvertBBKStructToBsonFileEx1(&info, kDate, day.data(), static_cast<int32_t>(day.size()),
                                      people.data(), static_cast<int32_t>(people.size()),
                                      path.c_str()),
        path);
  return path;
}

std::string WriteFullFile(const std::string& path) {
  const std::vector<StatusRecord> day = StatusDay();
  // Passed as an empty list, so this file carries no people records.
  const std::vector<PinfoRecord> people;
  const std::vector<BwcEventRecord> events = {Event()};
  const std::vector<AlarmRecord> alarms = {Alarm()};
  std::vector<ObdRecord> obd(2);
  std::vector<TransitBusRecord> transit(1);
  for (size_t k = 0; k < obd.size(); ++k) {
    std::memset(&obd[k], 0, sizeof(ObdRecord));
    obd[k].time = At(static_cast<int>(k));
    obd[k].Engline_rpm = 800;
  }
  std::memset(&transit[0], 0, sizeof(TransitBusRecord));
  transit[0].time = At(1);
  const HeaderInfo info = Info("");
  Check(ConvertBBKStructToBsonFile_BWC(&info, kDate, &day, path.c_str(), &people, &events, &alarms,
                                       &obd, &transit, nullptr),
        path);
  return path;
}

std::string WriteCameraFile(const std::string& path) {
  const std::vector<CompactStatusRecord> day = CameraDay();
  const std::vector<BwcEventRecord> events = {Event()};
  const std::vector<AlarmRecord> alarms = {Alarm()};
  const HeaderInfo info = Info(kCameraId);
  Check(ConvertBWCStructToBsonFile(&info, kDate, &day, path.c_str(), &events, &alarms), path);
  return path;
}

}  // namespace bbkconv_test
