// The recorder day of the concurrency tests and what they do with it: the
// sets of ranges the ranged reads use, the lengths a replaced file grows
// through, and the writer calls they run.
#ifndef BBKCONV_TESTS_CONCURRENCY_SAMPLE_DAY_H_
#define BBKCONV_TESTS_CONCURRENCY_SAMPLE_DAY_H_

#include <bbkconv/bbkconv.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/recorder_day.h"

namespace bbkconv_test {

// A sample every 30 s from 00:00:15, bus and diagnostics samples every 10
// minutes, and eight personnel records in two duties.
RecorderDay SampleDay();

// The sets of time-of-day ranges the ranged reads use; the first is empty.
std::vector<std::vector<TimeRange>> RangeSets();

// The status counts that a file goes through as its stream is replaced by
// longer and longer days.
std::vector<size_t> GrowingLengths(size_t day_length);

// The first `length` status samples of day with the people and alarms, into
// the file at path, replacing its status stream when it has one (or a new
// file when fresh).
bool WriteStatusPrefix(const RecorderDay& day, const std::string& path, size_t length,
                       bool fresh = false);

// A writer export with the day's records; false when it failed. image is a
// file of the day and stream its first stream decoded, for the exports that
// save what a host holds.
struct DayWriter {
  std::string name;
  bool (*write)(const RecorderDay& day, const std::vector<uint8_t>& image,
                const std::vector<uint8_t>& stream, const std::string& path);
};
std::vector<DayWriter> DayWriters();

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_CONCURRENCY_SAMPLE_DAY_H_
