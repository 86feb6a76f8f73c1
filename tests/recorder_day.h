// A recorder's records of every family over a span of time from midnight,
// as dense as a plan says, and the library's writers that make files of
// them. For the tests that link only the shared library.
#ifndef BBKCONV_TESTS_RECORDER_DAY_H_
#define BBKCONV_TESTS_RECORDER_DAY_H_

#include <bbkconv/bbkconv.h>

#include <cstddef>
#include <string>
#include <vector>

namespace bbkconv_test {

struct RecorderDay {
  static constexpr char kRecorderId[] = "UNIT0042";
  static constexpr char kCameraId[] = "CAM07";
  static constexpr char kDate[] = "2026-12-22 00:00:00";

  // How long and how dense the records are. Times are seconds from midnight
  // of kDate; a span may run on into the following days.
  struct Plan {
    size_t seconds;          // the span the records cover
    size_t sample_every;     // seconds between status samples (and camera samples)
    size_t first_sample;     // the second of the first sample
    size_t bus_every;        // seconds between OBD samples (and car and transit samples)
    size_t people_per_day;   // personnel records, spread evenly over the span
    size_t people_per_duty;  // a login, case records, a logout
  };

  // The records of plan, with an alarm an hour and a camera event every half
  // hour. The personnel JSON holds one duty per people_per_duty records.
  // REQUIRES: sample_every, bus_every, people_per_day and people_per_duty
  // are positive.
  static RecorderDay Make(const Plan& plan);

  // The library's writers on these records, each into the file at path;
  // false when the call fails.
  // ConvertBBKStructToBsonFile: the status records alone.
  bool WriteStatus(const std::string& path) const;
  // ConvertBBKStructToBsonFile_BWC: every family with the personnel, in a
  // status stream and an SV stream.
  bool WriteFull(const std::string& path) const;
  // ConvertBWCStructToBsonFile: the camera samples, events and alarms in a
  // stream of kCameraId.
  bool WriteCamera(const std::string& path) const;

  HeaderInfo info{};
  HeaderInfo camera_info{};
  std::vector<StatusRecord> status;
  std::vector<CompactStatusRecord> camera;
  std::vector<AlarmRecord> alarms;
  std::vector<BwcEventRecord> events;
  std::vector<ObdRecord> obd;
  std::vector<CarBusRecord> car;
  std::vector<TransitBusRecord> transit;
  std::vector<PinfoRecord> people;
  std::string people_json;  // the personnel as the recorder's pinfo JSON
};

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_RECORDER_DAY_H_
