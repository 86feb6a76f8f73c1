// The C++17 face of bbk_analytics.h: header-only, namespace bbk, over the C
// functions and bbk.hpp's File and Error.
//
// Errors as in bbk.hpp: a failing C call throws bbk::Error. bbk::Analysis
// owns its C handle and is move-only; the names its tallies and episodes
// point to live as long as it does. A const Analysis may be read from any
// number of threads at once.
//
//   bbk::File file = bbk::File::open("day.bbk");
//   bbk::Analysis analysis = bbk::Analyze(file,
//   bbk::AnalysisOptions().day_time_zone("Europe/Berlin")); for (const bbk_trip_t& trip :
//   analysis.trips()) { ... }
#ifndef BBKCONV_BBK_ANALYTICS_HPP_
#define BBKCONV_BBK_ANALYTICS_HPP_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "bbkconv/bbk.hpp"
#include "bbkconv/bbk_analytics.h"

namespace bbk {

// The thresholds of an analysis, the defaults of BBK_ANALYSIS_OPTIONS_INIT
// until set. Each setter sets the field of bbk_analysis_options_t of the
// same name; c_options() points into this object.
class AnalysisOptions {
 public:
  AnalysisOptions() = default;

  AnalysisOptions& clean_positions(bool on) {
    options_.clean_positions = on ? 1 : 0;
    return *this;
  }
  AnalysisOptions& max_jump_speed_kmh(double value) {
    options_.max_jump_speed_kmh = value;
    return *this;
  }
  AnalysisOptions& min_segment_m(double value) {
    options_.min_segment_m = value;
    return *this;
  }
  AnalysisOptions& moving_speed_kmh(double value) {
    options_.moving_speed_kmh = value;
    return *this;
  }
  AnalysisOptions& min_trip_duration_s(int32_t value) {
    options_.min_trip_duration_s = value;
    return *this;
  }
  AnalysisOptions& min_trip_distance_m(double value) {
    options_.min_trip_distance_m = value;
    return *this;
  }
  AnalysisOptions& min_stop_duration_s(int32_t value) {
    options_.min_stop_duration_s = value;
    return *this;
  }
  AnalysisOptions& max_gap_s(int32_t value) {
    options_.max_gap_s = value;
    return *this;
  }
  AnalysisOptions& min_idle_s(int32_t value) {
    options_.min_idle_s = value;
    return *this;
  }
  AnalysisOptions& max_idle_gap_s(int32_t value) {
    options_.max_idle_gap_s = value;
    return *this;
  }
  AnalysisOptions& max_sample_interval_s(int32_t value) {
    options_.max_sample_interval_s = value;
    return *this;
  }
  AnalysisOptions& clock_utc_offset_s(int32_t value) {
    options_.clock_utc_offset_s = value;
    return *this;
  }
  // Days split at the midnights of the named zone ("Europe/Berlin").
  AnalysisOptions& day_time_zone(std::string name) {
    zone_ = std::move(name);
    named_zone_ = true;
    return *this;
  }
  // Days split at the midnights of a fixed offset; drops a zone name.
  AnalysisOptions& day_utc_offset_s(int32_t value) {
    options_.day_utc_offset_s = value;
    named_zone_ = false;
    return *this;
  }

  // The C options, pointing into this object: valid while it lives unchanged.
  bbk_analysis_options_t c_options() const {
    bbk_analysis_options_t options = options_;
    options.day_time_zone = named_zone_ ? zone_.c_str() : nullptr;
    return options;
  }

 private:
  bbk_analysis_options_t options_ = BBK_ANALYSIS_OPTIONS_INIT;
  std::string zone_;
  bool named_zone_ = false;
};

// The results of one analysis, each list in the order of bbk_analytics.h.
class Analysis {
 public:
  // Takes ownership of a C analysis.
  explicit Analysis(bbk_analysis_t* handle) noexcept : handle_(handle) {}
  Analysis(Analysis&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  Analysis& operator=(Analysis&& other) noexcept {
    if (this != &other) {
      bbk_analysis_free(handle_);
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;
  ~Analysis() { bbk_analysis_free(handle_); }

  std::vector<bbk_trip_t> trips() const {
    return Items(bbk_analysis_trip_count, bbk_analysis_trip);
  }
  std::vector<bbk_stop_t> stops() const {
    return Items(bbk_analysis_stop_count, bbk_analysis_stop);
  }
  std::vector<bbk_day_summary_t> days() const {
    return Items(bbk_analysis_day_count, bbk_analysis_day);
  }
  std::vector<bbk_alarm_tally_t> alarm_tallies() const {
    return Items(bbk_analysis_alarm_tally_count, bbk_analysis_alarm_tally);
  }
  std::vector<bbk_alarm_episode_t> alarm_episodes() const {
    return Items(bbk_analysis_alarm_episode_count, bbk_analysis_alarm_episode);
  }
  std::vector<bbk_analysis_point_t> points() const {
    return Items(bbk_analysis_point_count, bbk_analysis_point);
  }

  // The UTC time of a time key (bbk_analysis_utc_seconds).
  int64_t utc_seconds(int64_t time_key_s) const {
    return bbk_analysis_utc_seconds(handle_, time_key_s);
  }

  const bbk_analysis_t* handle() const noexcept { return handle_; }

 private:
  template <typename Item>
  std::vector<Item> Items(size_t (*count)(const bbk_analysis_t*),
                          int (*get)(const bbk_analysis_t*, size_t, Item*, bbk_error_t*)) const {
    std::vector<Item> items(count(handle_));
    for (size_t i = 0; i < items.size(); ++i) {
      bbk_error_t error;
      detail::Check(get(handle_, i, &items[i], &error), error);
    }
    return items;
  }

  bbk_analysis_t* handle_;
};

// bbk_analyze_file; the file may be closed afterwards. Throws Error.
inline Analysis Analyze(const File& file, const AnalysisOptions& options = AnalysisOptions()) {
  const bbk_analysis_options_t c_options = options.c_options();
  bbk_analysis_t* handle = nullptr;
  bbk_error_t error;
  detail::Check(bbk_analyze_file(file.handle(), &c_options, &handle, &error), error);
  return Analysis(handle);
}

// bbk_analyze_samples over the host's samples and alarms. Throws Error.
inline Analysis Analyze(const std::vector<bbk_status_t>& samples,
                        const std::vector<bbk_alarm_t>& alarms = {},
                        const AnalysisOptions& options = AnalysisOptions()) {
  const bbk_analysis_options_t c_options = options.c_options();
  bbk_analysis_t* handle = nullptr;
  bbk_error_t error;
  detail::Check(bbk_analyze_samples(samples.data(), samples.size(), alarms.data(), alarms.size(),
                                    &c_options, &handle, &error),
                error);
  return Analysis(handle);
}

// The meaning of an alarm type code (bbk_alarm_type_name).
inline std::string AlarmTypeName(int32_t type) {
  std::string name(bbk_alarm_type_name(type, nullptr, 0), '\0');
  bbk_alarm_type_name(type, &name[0], name.size() + 1);
  return name;
}

}  // namespace bbk

#endif  // BBKCONV_BBK_ANALYTICS_HPP_
