/*
 * Gives the concurrency tests their fixed input: one recorder day, the time ranges to read from
 * it, the lengths of a growing file and a table of writer exports. SampleDay makes the day,
 * WriteStatusPrefix stores its first part, and each entry of DayWriters stores it through one
 * export. The threads share the day, the image and the stream, so the writers get them by const
 * reference and differ in the path they write. Nothing here keeps state between calls.
 */
#include "tests/concurrency/sample_day.h"

#include <cstdio>

namespace bbkconv_test {
namespace {

constexpr const char* kRecorderId = RecorderDay::kRecorderId;
constexpr const char* kDate = RecorderDay::kDate;

// Packs a time of day into decimal digits, so that later times compare greater: 17:30:00 becomes
// 173000. The parts are not checked, so minutes and seconds must stay below 60.
constexpr int32_t Key(int h, int m, int s) { return h * 10000 + m * 100 + s; }

// The plan covers all 24 hours, so that the ranges near midnight have samples to select as well.
constexpr RecorderDay::Plan kSampleDayPlan = {
    /*seconds=*/24 * 3600, /*sample_every=*/30,
    /*first_sample=*/15,   /*bus_every=*/600,
    /*people_per_day=*/8,  /*people_per_duty=*/4};

}  // namespace

RecorderDay SampleDay() { return RecorderDay::Make(kSampleDayPlan); }

// The order matters, because ReadCalls turns the set at index 0 into a null pointer. Each set must
// select different records, which RangedReadsGiveTheirOwnCounts checks. The narrowest, 14:00:00 to
// 14:00:59, still holds the samples at 14:00:15 and 14:00:45.
std::vector<std::vector<TimeRange>> RangeSets() {
  return {{},
          {{Key(8, 0, 0), Key(10, 0, 0)}},
          {{Key(12, 0, 0), Key(13, 0, 0)}, {Key(20, 0, 0), Key(21, 30, 0)}},
          {{Key(0, 0, 0), Key(6, 0, 0)}},
          {{Key(17, 30, 0), Key(17, 45, 0)}},
          {{Key(9, 0, 0), Key(9, 5, 0)},
           {Key(11, 0, 0), Key(11, 5, 0)},
           {Key(23, 0, 0), Key(23, 59, 59)}},
          {{Key(14, 0, 0), Key(14, 0, 59)}},
          {{Key(6, 0, 0), Key(18, 0, 0)}}};
}

std::vector<size_t> GrowingLengths(size_t day_length) {
  std::vector<size_t> lengths;
  // Multiplying before dividing loses less to rounding and makes the last length the whole day:
  // 100 gives 25, 37, 50, 62, 75, 87 and 100. A day of fewer than 8 samples would repeat lengths,
  // and the replacement test needs them distinct.
  for (size_t eighths = 2; eighths <= 8; ++eighths) lengths.push_back(day_length * eighths / 8);
  return lengths;
}

bool WriteStatusPrefix(const RecorderDay& day, const std::string& path, size_t length, bool fresh) {
  if (fresh) std::remove(path.c_str());
  // The length must not exceed the number of status samples, or the range would run past the end
  // of the vector.
  const std::vector<StatusRecord> prefix(day.status.begin(), day.status.begin() + length);
  return ConvertBBKStructToBsonFile_Ex(&day.info, kDate, &prefix, path.c_str(), &day.people,
                                       &day.alarms, nullptr, nullptr);
}

// The lambdas capture nothing, so they convert to the plain function pointer of DayWriter;
// parameters an export has no use for stay unnamed.
std::vector<DayWriter> DayWriters() {
  return {
      {"ConvertBBKStructToBsonFile",
       [](const RecorderDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) { return d.WriteStatus(path); }},
      {"ConvertBBKStructToBsonFileEx",
       [](const RecorderDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) {
         // The day is const and shared by the threads, so the call gets a non-const pointer to a
         // copy of its own.
         std::vector<PinfoRecord> people = d.people;
         return ConvertBBKStructToBsonFileEx(kRecorderId, kDate, &d.status, path.c_str(), &people);
       }},
      {"ConvertBBKStructToBsonFileEx1",
       [](const RecorderDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) {
         std::vector<PinfoRecord> people = d.people;
         return ConvertBBKStructToBsonFileEx1(&d.info, kDate, d.status.data(),
                                              static_cast<int32_t>(d.status.size()), people.data(),
                                              static_cast<int32_t>(people.size()), path.c_str());
       }},
      {"ConvertBBKStructToBsonFileEx2",
       [](const RecorderDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) {
         return ConvertBBKStructToBsonFileEx2(
             &d.info, kDate, d.status.data(), static_cast<uint32_t>(d.status.size()),
             d.people.data(), static_cast<int32_t>(d.people.size()), path.c_str(),
             static_cast<int32_t>(d.alarms.size()), d.alarms.data());
       }},
      {"ConvertBBKStructToBsonFile_BWC",
       [](const RecorderDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) { return d.WriteFull(path); }},
      {"ConvertBBKStructToBsonFile_Ex",
       [](const RecorderDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) {
         return ConvertBBKStructToBsonFile_Ex(&d.info, kDate, &d.status, path.c_str(), &d.people,
                                              &d.alarms, &d.transit, &d.car);
       }},
      {"ConvertBWCStructToBsonFile",
       [](const RecorderDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) { return d.WriteCamera(path); }},
      {"SaveJsonFileBuffToBsonFile",
       [](const RecorderDay&, const std::vector<uint8_t>& image, const std::vector<uint8_t>&,
          const std::string& path) {
         return SaveJsonFileBuffToBsonFile(image.data(), static_cast<int32_t>(image.size()),
                                           path.c_str());
       }},
      {"SaveJsonBuffToBsonFile",
       [](const RecorderDay&, const std::vector<uint8_t>&, const std::vector<uint8_t>& stream,
          const std::string& path) {
         return SaveJsonBuffToBsonFile(stream.data(), static_cast<int32_t>(stream.size()),
                                       kRecorderId, kDate, static_cast<uint32_t>(stream.size()), 1,
                                       path.c_str());
       }},
      {"SaveJsonBuffToBsonFileEx",
       [](const RecorderDay& d, const std::vector<uint8_t>&, const std::vector<uint8_t>&,
          const std::string& path) {
         // Two exports run on one path: the first makes the file, the second then works on it with
         // the personnel JSON. If the first fails, the second isn't tried.
         if (!d.WriteStatus(path)) return false;
         return SaveJsonBuffToBsonFileEx(reinterpret_cast<const uint8_t*>(d.people_json.c_str()),
                                         static_cast<int32_t>(d.people_json.size()), 0, 0, 0, 0,
                                         path.c_str(), 1);
       }},
  };
}

}  // namespace bbkconv_test
