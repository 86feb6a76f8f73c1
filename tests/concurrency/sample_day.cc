#include "tests/concurrency/sample_day.h"

#include <bson/bson.h>

#include <cstdio>
#include <cstring>

#include "tests/test_util.h"

namespace bbkconv_test {
namespace {

constexpr int kSampleSeconds = 30;
constexpr int kSamples = 24 * 3600 / kSampleSeconds;

SYSTEMTIME AtSecond(int second) {
  return MakeTime(2026, 12, 22, static_cast<uint16_t>(second / 3600),
                  static_cast<uint16_t>(second / 60 % 60), static_cast<uint16_t>(second % 60));
}

constexpr int32_t Key(int h, int m, int s) { return h * 10000 + m * 100 + s; }

HeaderInfo Header(const char* camera_id) {
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  std::strcpy(info.terminalId, SampleDay::kRecorderId);
  std::strcpy(info.cmp, "fleet");
  std::strcpy(info.bwcId, camera_id);
  for (int i = 0; i < 9; ++i) std::snprintf(info.inputNames[i], sizeof(info.inputNames[i]), "in%d", i);
  return info;
}

StatusRecord Sample(int i) {
  StatusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = AtSecond(15 + i * kSampleSeconds);
  r.gpsValid = 1;
  r.gps0 = 114.0 + i / 10000.0;
  r.gps1 = 22.5 + i / 20000.0;
  r.speed = static_cast<uint16_t>(i % 90);
  r.direction = static_cast<uint16_t>(i % 360);
  r.voltageValid = 1;
  r.voltage = 12.5f;
  r.tempInValid = 1;
  r.tempIn = static_cast<float>(i % 40);
  r.alarmBits = (i % 50 == 0) ? 0x5u : 0u;
  r.inputsValid = 1;
  for (int k = 0; k < 9; ++k) r.inputLevel[k] = static_cast<uint8_t>((i >> k) & 1);
  return r;
}

CompactStatusRecord CameraSample(int i) {
  CompactStatusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = AtSecond(15 + i * kSampleSeconds);
  r.gpsValid = 1;
  r.gps0 = 114.0 + i / 10000.0;
  r.gps1 = 22.5 + i / 20000.0;
  r.speed = static_cast<uint16_t>(i % 60);
  return r;
}

AlarmRecord Alarm(int hour) {
  AlarmRecord a;
  std::memset(&a, 0, sizeof(a));
  a.from = AtSecond(hour * 3600 + 100);
  a.to = AtSecond(hour * 3600 + 400);
  a.type = static_cast<uint16_t>(1 + hour % 7);
  std::snprintf(a.ainfo, sizeof(a.ainfo), "alarm at hour %d", hour);
  return a;
}

BwcEventRecord Event(int half_hour) {
  BwcEventRecord e;
  std::memset(&e, 0, sizeof(e));
  e.time = AtSecond(half_hour * 1800 + 45);
  e.ctype = static_cast<uint32_t>(half_hour % 3);
  e.mtype = 2;
  std::snprintf(e.ekey, sizeof(e.ekey), "E%02d", half_hour);
  std::strcpy(e.bwcs, SampleDay::kCameraId);
  return e;
}

PinfoRecord Duty(const char* pid, int8_t kind, int second) {
  PinfoRecord p;
  std::memset(&p, 0, sizeof(p));
  std::strcpy(p.pid, pid);
  p.kind = kind;
  p.time = AtSecond(second);
  p.cat = 255;
  p.ra = 255;
  p.at = -1;
  return p;
}

}  // namespace

SampleDay SampleDay::Make() {
  SampleDay day;
  day.info = Header("");
  day.camera_info = Header(kCameraId);
  for (int i = 0; i < kSamples; ++i) {
    day.status.push_back(Sample(i));
    day.camera.push_back(CameraSample(i));
  }
  for (int hour = 0; hour < 24; ++hour) day.alarms.push_back(Alarm(hour));
  for (int half_hour = 0; half_hour < 48; ++half_hour) day.events.push_back(Event(half_hour));
  for (int second = 0; second < 24 * 3600; second += 600) {
    ObdRecord o;
    std::memset(&o, 0, sizeof(o));
    o.time = AtSecond(second + 5);
    o.Speed = static_cast<uint32_t>(second % 97);
    o.Engline_rpm = static_cast<uint32_t>(800 + second % 1000);
    day.obd.push_back(o);
    TransitBusRecord t;
    std::memset(&t, 0, sizeof(t));
    t.time = AtSecond(second + 7);
    day.transit.push_back(t);
    CarBusRecord c;
    std::memset(&c, 0, sizeof(c));
    c.time = AtSecond(second + 9);
    day.car.push_back(c);
  }
  day.people = {Duty("D1", 1, 6 * 3600), Duty("D1", 2, 14 * 3600), Duty("D2", 1, 14 * 3600 + 60),
                Duty("D2", 2, 22 * 3600)};
  return day;
}

std::vector<std::vector<TimeRange>> SampleDay::RangeSets() {
  return {{},
          {{Key(8, 0, 0), Key(10, 0, 0)}},
          {{Key(12, 0, 0), Key(13, 0, 0)}, {Key(20, 0, 0), Key(21, 30, 0)}},
          {{Key(0, 0, 0), Key(6, 0, 0)}},
          {{Key(17, 30, 0), Key(17, 45, 0)}},
          {{Key(9, 0, 0), Key(9, 5, 0)}, {Key(11, 0, 0), Key(11, 5, 0)}, {Key(23, 0, 0), Key(23, 59, 59)}},
          {{Key(14, 0, 0), Key(14, 0, 59)}},
          {{Key(6, 0, 0), Key(18, 0, 0)}}};
}

std::vector<size_t> SampleDay::GrowingLengths(size_t day_length) {
  std::vector<size_t> lengths;
  for (size_t eighths = 2; eighths <= 8; ++eighths) lengths.push_back(day_length * eighths / 8);
  return lengths;
}

std::string SampleDay::PersonnelJson() {
  return R"({"pinfo": [{"pid": "D1", "lgt": "2026-12-22 06:00:00", "lot": "2026-12-22 14:00:00",
      "ca": [{"t": "2026-12-22 07:00:00", "mk": 1}, {"t": "2026-12-22 09:00:00", "mk": 2}]},
      {"pid": "D2", "lgt": "2026-12-22 14:01:00", "lot": "2026-12-22 22:00:00"}]})";
}

bool SampleDay::WriteFull(const std::string& path) const {
  return ConvertBBKStructToBsonFile_BWC(&info, kDate, &status, path.c_str(), &people, &events,
                                        &alarms, &obd, &transit, &car);
}

bool SampleDay::WriteCamera(const std::string& path) const {
  return ConvertBWCStructToBsonFile(&camera_info, kDate, &camera, path.c_str(), &events, &alarms);
}

bool SampleDay::WriteStatusPrefix(const std::string& path, size_t length, bool fresh) const {
  if (fresh) std::remove(path.c_str());
  const std::vector<StatusRecord> prefix(status.begin(), status.begin() + length);
  return ConvertBBKStructToBsonFile_Ex(&info, kDate, &prefix, path.c_str(), &people, &alarms,
                                       nullptr, nullptr);
}

bool SampleDay::MainStreamDocument(const std::vector<uint8_t>& image, std::vector<uint8_t>* out) {
  const void* nul = std::memchr(image.data(), '\0', image.size());
  if (nul == nullptr) return false;
  const size_t header_length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - image.data());
  bson_error_t error;
  bson_t* header = bson_new_from_json(image.data(), static_cast<ssize_t>(header_length), &error);
  if (header == nullptr) return false;
  bson_iter_t iter;
  int64_t spos = -1;
  int64_t assize = -1;
  if (bson_iter_init(&iter, header) && bson_iter_find_descendant(&iter, "flow.0.spos", &iter)) {
    spos = bson_iter_as_int64(&iter);
  }
  if (bson_iter_init(&iter, header) && bson_iter_find_descendant(&iter, "flow.0.assize", &iter)) {
    assize = bson_iter_as_int64(&iter);
  }
  bson_destroy(header);
  if (spos < 0 || assize <= 0 || static_cast<size_t>(spos + assize) > image.size()) return false;
  *out = Gunzip(image.data() + spos, static_cast<size_t>(assize));
  return !out->empty();
}

std::vector<SampleDay::Writer> SampleDay::Writers() {
  return {
      {"ConvertBBKStructToBsonFile",
       [](const SampleDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) {
         return ConvertBBKStructToBsonFile(kRecorderId, kDate, &d.status, path.c_str(), &d.info);
       }},
      {"ConvertBBKStructToBsonFileEx",
       [](const SampleDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) {
         std::vector<PinfoRecord> people = d.people;
         return ConvertBBKStructToBsonFileEx(kRecorderId, kDate, &d.status, path.c_str(), &people);
       }},
      {"ConvertBBKStructToBsonFileEx1",
       [](const SampleDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) {
         std::vector<PinfoRecord> people = d.people;
         return ConvertBBKStructToBsonFileEx1(&d.info, kDate, d.status.data(),
                                              static_cast<int32_t>(d.status.size()), people.data(),
                                              static_cast<int32_t>(people.size()), path.c_str());
       }},
      {"ConvertBBKStructToBsonFileEx2",
       [](const SampleDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) {
         return ConvertBBKStructToBsonFileEx2(
             &d.info, kDate, d.status.data(), static_cast<uint32_t>(d.status.size()),
             d.people.data(), static_cast<int32_t>(d.people.size()), path.c_str(),
             static_cast<int32_t>(d.alarms.size()), d.alarms.data());
       }},
      {"ConvertBBKStructToBsonFile_BWC",
       [](const SampleDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) { return d.WriteFull(path); }},
      {"ConvertBBKStructToBsonFile_Ex",
       [](const SampleDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) {
         return ConvertBBKStructToBsonFile_Ex(&d.info, kDate, &d.status, path.c_str(), &d.people,
                                              &d.alarms, &d.transit, &d.car);
       }},
      {"ConvertBWCStructToBsonFile",
       [](const SampleDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) { return d.WriteCamera(path); }},
      {"SaveJsonFileBuffToBsonFile",
       [](const SampleDay&, const std::vector<uint8_t>& image, const std::vector<uint8_t>&,
          const std::string& path) {
         return SaveJsonFileBuffToBsonFile(image.data(), static_cast<int32_t>(image.size()),
                                           path.c_str());
       }},
      {"SaveJsonBuffToBsonFile",
       [](const SampleDay&, const std::vector<uint8_t>&, const std::vector<uint8_t>& stream,
          const std::string& path) {
         return SaveJsonBuffToBsonFile(stream.data(), static_cast<int32_t>(stream.size()),
                                       kRecorderId, kDate, static_cast<uint32_t>(stream.size()), 1,
                                       path.c_str());
       }},
      {"SaveJsonBuffToBsonFileEx",
       [](const SampleDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) {
         if (!ConvertBBKStructToBsonFile(kRecorderId, kDate, &d.status, path.c_str(), &d.info)) {
           return false;
         }
         const std::string json = PersonnelJson();
         return SaveJsonBuffToBsonFileEx(reinterpret_cast<const uint8_t*>(json.c_str()),
                                         static_cast<int32_t>(json.size()), 0, 0, 0, 0,
                                         path.c_str(), 1);
       }},
  };
}

}  // namespace bbkconv_test
