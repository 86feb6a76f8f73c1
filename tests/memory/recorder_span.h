// A recorder's span of time at one status sample a second, with every other
// record family, and what the library makes of it: the files its writers
// write, their streams, and the personnel as pinfo JSON.
#ifndef BBKCONV_TESTS_MEMORY_RECORDER_SPAN_H_
#define BBKCONV_TESTS_MEMORY_RECORDER_SPAN_H_

#include <bbkconv/bbkconv.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bbkconv_test {

struct RecorderSpan {
  static constexpr char kRecorderId[] = "UNIT0042";
  static constexpr char kCameraId[] = "CAM07";
  static constexpr char kDate[] = "2026-12-22 00:00:00";

  // seconds of samples from midnight; four personnel records a second. The
  // files go to dir. Throws when the library does not write one.
  static RecorderSpan Make(size_t seconds, const std::string& dir);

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
  std::string people_json;

  // Written by the library: the status records alone, every family with the
  // personnel (a status stream and an SV stream), and the camera's stream.
  std::string status_path;
  std::string full_path;
  std::string camera_path;
  std::vector<uint8_t> status_image;  // the bytes of status_path
  std::vector<uint8_t> camera_image;
  std::vector<uint8_t> status_member;  // the status stream as stored: a gzip member
  std::vector<uint8_t> status_document;  // the status stream decoded
  std::vector<uint8_t> camera_document;
  size_t full_file_size = 0;
};

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_MEMORY_RECORDER_SPAN_H_
