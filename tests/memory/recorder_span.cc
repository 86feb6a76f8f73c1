#include "tests/memory/recorder_span.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "tests/test_util.h"

namespace bbkconv_test {
namespace {

constexpr size_t kSecondsPerDay = 86400;
constexpr size_t kPeoplePerSecond = 4;
constexpr size_t kPeoplePerDuty = 4 * 3600;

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
  std::memset(&info, 0, sizeof(info));
  std::strcpy(info.terminalId, RecorderSpan::kRecorderId);
  std::strcpy(info.cmp, "fleet");
  std::strcpy(info.bwcId, camera_id);
  for (int i = 0; i < 9; ++i) {
    std::snprintf(info.inputNames[i], sizeof(info.inputNames[i]), "in%d", i);
  }
  return info;
}

StatusRecord Sample(size_t i) {
  StatusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = AtSecond(i);
  r.gpsValid = 1;
  r.gps0 = 114.0 + static_cast<double>(i) / 100000.0;
  r.gps1 = 22.5 + static_cast<double>(i) / 200000.0;
  r.speed = static_cast<uint16_t>(i % 90);
  r.direction = static_cast<uint16_t>(i % 360);
  r.voltageValid = 1;
  r.voltage = 12.5f;
  r.alarmBits = i % 50 == 0 ? 0x5u : 0u;
  return r;
}

CompactStatusRecord CameraSample(size_t i) {
  CompactStatusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = AtSecond(i);
  r.gpsValid = 1;
  r.gps0 = 114.0 + static_cast<double>(i) / 100000.0;
  r.gps1 = 22.5;
  r.speed = static_cast<uint16_t>(i % 60);
  r.voltageValid = 1;
  r.voltage = 3.5f;
  r.gsensorValid = 1;
  r.gx = 0.5f;
  return r;
}

PinfoRecord Person(size_t i) {
  PinfoRecord p;
  std::memset(&p, 0, sizeof(p));
  std::strcpy(p.pid, "P7");
  p.time = AtSecond(i / kPeoplePerSecond);
  const size_t in_duty = i % kPeoplePerDuty;
  p.kind = in_duty == 0 ? 1 : in_duty == kPeoplePerDuty - 1 ? 2 : 0;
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
// kPeoplePerDuty records, each with that many case items.
std::string PeopleJson(size_t people_count) {
  std::string json = "{\"pinfo\": [";
  for (size_t duty = 0; duty * kPeoplePerDuty < people_count; ++duty) {
    const size_t first = duty * kPeoplePerDuty;
    const size_t end = std::min(people_count, first + kPeoplePerDuty);
    if (duty > 0) json += ", ";
    json += "{\"pid\": \"P7\", \"lgt\": \"" + TimeText(first / kPeoplePerSecond) +
            "\", \"lot\": \"" + TimeText((end - 1) / kPeoplePerSecond) + "\", \"ca\": [";
    for (size_t i = first; i < end; ++i) {
      if (i > first) json += ", ";
      json += "{\"t\": \"" + TimeText(i / kPeoplePerSecond) + "\", \"cid\": \"C" +
              std::to_string(i % 100000) + "\", \"pt\": 1, \"cat\": 2, \"ra\": 3, \"at\": 1}";
    }
    json += "]}";
  }
  return json + "]}";
}

void Check(bool written, const std::string& path) {
  if (!written) throw std::runtime_error("the library did not write " + path);
}

// The first stream of a file image as stored: it starts at the first byte
// after the header text that is not padding, and runs to the end for a
// one-stream file.
std::vector<uint8_t> FirstMember(const std::vector<uint8_t>& image) {
  auto at = std::find(image.begin(), image.end(), 0);
  at = std::find_if(at, image.end(), [](uint8_t b) { return b != 0; });
  return std::vector<uint8_t>(at, image.end());
}

std::vector<uint8_t> Decoded(const std::vector<uint8_t>& member) {
  return Gunzip(member.data(), member.size());
}

}  // namespace

RecorderSpan RecorderSpan::Make(size_t seconds, const std::string& dir) {
  RecorderSpan span;
  span.info = Header("");
  span.camera_info = Header(kCameraId);
  for (size_t i = 0; i < seconds; ++i) {
    span.status.push_back(Sample(i));
    span.camera.push_back(CameraSample(i));
    if (i % 3600 == 0) {
      AlarmRecord a;
      std::memset(&a, 0, sizeof(a));
      a.from = AtSecond(i);
      a.to = AtSecond(i + 60);
      a.type = 3;
      span.alarms.push_back(a);
    }
    if (i % 1800 == 0) {
      BwcEventRecord e;
      std::memset(&e, 0, sizeof(e));
      e.time = AtSecond(i);
      e.mtype = 2;
      std::strcpy(e.bwcs, kCameraId);
      span.events.push_back(e);
    }
    if (i % 60 == 0) {
      ObdRecord o{};
      o.time = AtSecond(i);
      span.obd.push_back(o);
      CarBusRecord c{};
      c.time = AtSecond(i);
      c.rpm = 900;
      span.car.push_back(c);
    }
  }
  for (size_t i = 0; i < seconds * kPeoplePerSecond; ++i) span.people.push_back(Person(i));
  span.people_json = PeopleJson(span.people.size());

  span.status_path = dir + "/status.bbk";
  span.full_path = dir + "/full.bbk";
  span.camera_path = dir + "/camera.bbk";
  Check(ConvertBBKStructToBsonFile(kRecorderId, kDate, &span.status, span.status_path.c_str(),
                                   &span.info),
        span.status_path);
  Check(ConvertBBKStructToBsonFile_BWC(&span.info, kDate, &span.status, span.full_path.c_str(),
                                       &span.people, &span.events, &span.alarms, &span.obd,
                                       nullptr, &span.car),
        span.full_path);
  Check(ConvertBWCStructToBsonFile(&span.camera_info, kDate, &span.camera,
                                   span.camera_path.c_str(), &span.events, &span.alarms),
        span.camera_path);
  span.status_image = ReadFileBytes(span.status_path);
  span.camera_image = ReadFileBytes(span.camera_path);
  span.status_member = FirstMember(span.status_image);
  span.status_document = Decoded(span.status_member);
  span.camera_document = Decoded(FirstMember(span.camera_image));
  span.full_file_size = ReadFileBytes(span.full_path).size();
  return span;
}

}  // namespace bbkconv_test
