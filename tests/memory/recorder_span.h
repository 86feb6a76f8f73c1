// A recorder's span of time at one status sample a second (recorder_day.h)
// and what the library makes of it: the files its writers write, and their
// streams as the memory-cap tests hand them to the readers.
#ifndef BBKCONV_TESTS_MEMORY_RECORDER_SPAN_H_
#define BBKCONV_TESTS_MEMORY_RECORDER_SPAN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/recorder_day.h"

namespace bbkconv_test {

struct RecorderSpan {
  // seconds of samples from midnight, bus samples every minute and four
  // personnel records a second. The files go to dir. Throws when the library
  // does not write one.
  static RecorderSpan Make(size_t seconds, const std::string& dir);

  RecorderDay day;
  // Written by the library: the status records alone, every family with the
  // personnel (a status stream and an SV stream), and the camera's stream.
  std::string status_path;
  std::string full_path;
  std::string camera_path;
  std::vector<uint8_t> status_image;  // the bytes of status_path
  std::vector<uint8_t> camera_image;
  std::vector<uint8_t> status_member;    // the status stream as stored: a gzip member
  std::vector<uint8_t> status_document;  // the status stream decoded
  std::vector<uint8_t> camera_document;
  size_t full_file_size = 0;
};

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_MEMORY_RECORDER_SPAN_H_
