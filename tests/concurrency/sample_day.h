// A small recorder day of every record family, the files the library's
// writers make of it, and the writer calls that the concurrency tests run.
#ifndef BBKCONV_TESTS_CONCURRENCY_SAMPLE_DAY_H_
#define BBKCONV_TESTS_CONCURRENCY_SAMPLE_DAY_H_

#include <bbkconv/bbkconv.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bbkconv_test {

struct SampleDay {
  static constexpr char kRecorderId[] = "UNIT0042";
  static constexpr char kCameraId[] = "CAM07";
  static constexpr char kDate[] = "2026-12-22 00:00:00";

  // A sample every 30 s from 00:00:15, an alarm an hour, bus and
  // diagnostics samples every 10 minutes, a camera event every 30 minutes
  // and two duty shifts.
  static SampleDay Make();
  // The sets of time-of-day ranges the ranged reads use; the first is empty.
  static std::vector<std::vector<TimeRange>> RangeSets();
  // The status counts that a file goes through as its stream is replaced
  // by longer and longer days.
  static std::vector<size_t> GrowingLengths(size_t day_length);
  // The duty shifts as the recorder's personnel JSON.
  static std::string PersonnelJson();

  // Every family in one file: status stream and SV stream.
  bool WriteFull(const std::string& path) const;
  // The camera samples, events and alarms in a stream of kCameraId.
  bool WriteCamera(const std::string& path) const;
  // The first `length` status samples with the people, into the file at
  // path, replacing its status stream when it has one (or a new file when
  // fresh).
  bool WriteStatusPrefix(const std::string& path, size_t length, bool fresh = false) const;
  // The decompressed document of the first stream of a file image.
  static bool MainStreamDocument(const std::vector<uint8_t>& image, std::vector<uint8_t>* out);
  static bool CameraStreamDocument(const std::vector<uint8_t>& image, std::vector<uint8_t>* out) {
    return MainStreamDocument(image, out);
  }

  // A writer export with the day's records; false when it failed.
  struct Writer {
    std::string name;
    bool (*write)(const SampleDay& day, const std::vector<uint8_t>& image,
                  const std::vector<uint8_t>& stream, const std::string& path);
  };
  static std::vector<Writer> Writers();

  HeaderInfo info{};
  HeaderInfo camera_info{};
  std::vector<StatusRecord> status;
  std::vector<CompactStatusRecord> camera;
  std::vector<AlarmRecord> alarms;
  std::vector<ObdRecord> obd;
  std::vector<TransitBusRecord> transit;
  std::vector<CarBusRecord> car;
  std::vector<PinfoRecord> people;
  std::vector<BwcEventRecord> events;
};

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_CONCURRENCY_SAMPLE_DAY_H_
