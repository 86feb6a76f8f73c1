// The recorder data the benchmark writes and reads: whole days of a vehicle
// that is parked at night and drives stop-and-go routes by day, sampled once
// a second, with the alarm, engine-diagnostics and duty records such a day
// brings. The same seed always gives the same records.
#ifndef BBKCONV_BENCH_DAY_GENERATOR_H_
#define BBKCONV_BENCH_DAY_GENERATOR_H_

#include <bbkconv/bbkconv.h>

#include <cstddef>
#include <vector>

namespace bbkconv_bench {

constexpr int kSecondsPerDay = 86400;
constexpr int kObdIntervalSeconds = 10;

struct RecorderDays {
  std::vector<StatusRecord> status;  // one a second, in time order
  std::vector<AlarmRecord> alarms;   // a few hundred a day, by start time
  std::vector<ObdRecord> obd;        // one every 10 s
  std::vector<PinfoRecord> people;   // three duty shifts a day
  size_t total() const { return status.size() + alarms.size() + obd.size() + people.size(); }
};

// day_count consecutive days starting on 2026-12-22.
// REQUIRES: 1 <= day_count <= 8.
RecorderDays GenerateDays(int day_count);

// The records whose time lies in [first_second, end_second) of the first
// day, for files that each hold part of a day.
RecorderDays SliceOfFirstDay(const RecorderDays& days, int first_second, int end_second);

// The header texts of the benchmark's recorder.
HeaderInfo BenchHeader();

}  // namespace bbkconv_bench

#endif  // BBKCONV_BENCH_DAY_GENERATOR_H_
