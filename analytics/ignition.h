// The ignition of each sample. The samples carry it in their alarm bits; a
// file whose status records store those bits as alarm records (one ACC or
// ignition record at a sample's time for each bit set, as the writer stores
// them) carries it in its ACC (17) and ignition (1000) alarms instead.
#ifndef BBKCONV_ANALYTICS_IGNITION_H_
#define BBKCONV_ANALYTICS_IGNITION_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analytics/alarm_spans.h"
#include "analytics/analysis_sample.h"
#include "bbkconv/bbk.h"

namespace bbkconv {

// Alarm bit 1 ("acc") and bit 12 ("Ign") of a sample's alarm_bits.
constexpr uint32_t kAccAlarmBit = 1u << 1;
constexpr uint32_t kIgnitionAlarmBit = 1u << 12;

// On, off, or unknown for every sample of a day that never carries it.
enum class Ignition : int8_t { kUnknown = -1, kOff = 0, kOn = 1 };

class IgnitionSource {
 public:
  // Known when some sample sets either bit or some alarm is of either type.
  IgnitionSource(const AnalysisSample* samples, size_t count, const std::vector<AlarmSpan>& alarms);

  bool known() const { return known_; }
  // On when sample sets either bit or an ACC or ignition alarm spans its
  // key; off otherwise; unknown when not known().
  Ignition Of(const AnalysisSample& sample, int64_t key) const;

 private:
  bool known_ = false;
  // The ACC and ignition alarms by start, with the latest end among each
  // and those before it.
  std::vector<int64_t> starts_;
  std::vector<int64_t> latest_ends_;
};

}  // namespace bbkconv

#endif  // BBKCONV_ANALYTICS_IGNITION_H_
