/*
 * Runs plausibility checks over a file's status records and then over its cameras' samples.
 * AddRecordWarnings opens the file and takes the header's date; CheckCursor then converts each
 * record to a Sample and feeds it to a SampleChecks in reading order. Each stream gets a new
 * SampleChecks, so times are compared only within one stream, while the findings, the truncated
 * flag and the warning limit are shared by the whole run. A library error other than lack of
 * memory ends its part quietly and is not returned as a failure.
 */
#include "record_sense_checks.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "bbkconv/bbk.h"

namespace bbkconv {
namespace tools {
namespace {

using FilePtr = std::unique_ptr<bbk_file_t, decltype(&bbk_file_close)>;
using CursorPtr = std::unique_ptr<bbk_cursor_t, decltype(&bbk_cursor_close)>;

constexpr double kMaxLatitudeDeg = 90.0;
constexpr double kMaxLongitudeDeg = 180.0;

// What the checks read of a status or camera sample.
struct Sample {
  bbk_time_t time;
  bool fix;
  double latitude_deg;
  double longitude_deg;
  double speed_kmh;
};

Sample FromStatus(const bbk_status_t& s) {
  return {s.time, s.position_valid != 0, s.latitude_deg, s.longitude_deg, s.speed_kmh};
}
Sample FromCamera(const bbk_camera_status_t& s) {
  return {s.time, s.position_valid != 0, s.latitude_deg, s.longitude_deg, s.speed_kmh};
}

std::string TimeText(const bbk_time_t& t) {
  char text[48];
  std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", t.year, t.month, t.day, t.hour,
                t.minute, t.second);
  std::string shown = text;
  if (t.millisecond != 0) {
    std::snprintf(text, sizeof(text), ".%03u", t.millisecond);
    shown += text;
  }
  return shown;
}

std::string Degrees(double value) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.6f", value);
  return text;
}

// Milliseconds on the recorder's clock, for ordering; BBK_TIME_INVALID
// stays invalid.
int64_t OrderKey(const bbk_time_t& t) {
  // 100 seconds and 250 ms give 100250, so samples within the same second still compare in order.
  // The invalid marker is passed through unscaled, as multiplying it would turn it into another
  // number.
  const int64_t seconds = bbk_time_to_seconds(&t);
  return seconds == BBK_TIME_INVALID ? seconds : seconds * 1000 + t.millisecond;
}

// The header's date: its text starts "YYYY-MM-DD".
struct Day {
  bool known = false;
  unsigned year = 0, month = 0, day = 0;
};

Day HeaderDay(const bbk_file_t* file) {
  Day d;
  bbk_header_t header;
  if (bbk_file_header(file, &header, nullptr) != BBK_OK) return d;
  // The parts may be filled in even when this test fails, so readers must look at known first; an
  // unknown day turns the day check off.
  d.known = std::sscanf(header.date, "%4u-%2u-%2u", &d.year, &d.month, &d.day) == 3 &&
            d.month >= 1 && d.month <= 12 && d.day >= 1 && d.day <= 31;
  return d;
}

bool IsOnDay(const bbk_time_t& t, const Day& d) {
  return t.year == d.year && t.month == d.month && t.day == d.day;
}

// Checks the samples of one stream in the order they are read.
class SampleChecks {
 public:
  SampleChecks(const Day& day, int32_t stream, size_t limit, FileFindings* out)
      : day_(day), stream_(stream), limit_(limit), out_(out) {}

  // False once the warning limit is reached.
  bool Check(const Sample& s) {
    const int64_t key = OrderKey(s.time);
    // Only the immediate predecessor counts, not the latest time so far: of 10, 12, 11 and 11.5 s,
    // just 11 is out of order. The first sample has no predecessor, and previous_key_ still holds
    // its initial 0.
    if (record_ > 0 && key < previous_key_) {
      Warn(kWarningTimeOutOfOrder,
           TimeText(s.time) + " is earlier than the record before it, " + TimeText(previous_time_));
    } else if (record_ > 0 && key == previous_key_) {
      Warn(kWarningTimeDuplicate, TimeText(s.time) + " is the time of the record before it too");
    }
    if (day_.known && !IsOnDay(s.time, day_)) {
      char date[16];
      std::snprintf(date, sizeof(date), "%04u-%02u-%02u", day_.year, day_.month, day_.day);
      Warn(kWarningTimeOutsideDay,
           TimeText(s.time) + " is not on the header's date " + std::string(date));
    }
    if (s.fix) CheckFix(s);
    previous_key_ = key;
    previous_time_ = s.time;
    // Counted after the checks, so that Warn reports the zero-based index of the sample at hand.
    ++record_;
    return !out_->truncated;
  }

 private:
  void CheckFix(const Sample& s) {
    const std::string where = Degrees(s.latitude_deg) + ", " + Degrees(s.longitude_deg);
    // Written so that NaN fails the range too.
    if (!(std::fabs(s.latitude_deg) <= kMaxLatitudeDeg) ||
        !(std::fabs(s.longitude_deg) <= kMaxLongitudeDeg)) {
      Warn(kWarningCoordinateRange,
           "the fix " + where + " is outside latitude -90 to 90 or " + "longitude -180 to 180");
    } else if (s.latitude_deg == 0.0 && s.longitude_deg == 0.0) {
      Warn(kWarningZeroFix, "a valid fix at latitude 0, longitude 0");
    }
    // Negated like the range test, so a NaN speed warns too, while exactly 300 passes. It stands
    // apart from the position tests: one sample can warn about both.
    if (!(s.speed_kmh <= kMaxPlausibleSpeedKmh)) {
      char speed[64];
      std::snprintf(speed, sizeof(speed), "speed %.1f km/h is above the plausible %.0f km/h",
                    s.speed_kmh, kMaxPlausibleSpeedKmh);
      Warn(kWarningSpeed, speed);
    }
  }

  void Warn(RecordWarning code, const std::string& message) {
    if (out_->truncated) return;
    // The flag is set by the first warning that does not fit, not by the last that does: with a
    // limit of 2, two warnings leave truncated false and a third sets it.
    if (warnings_ >= limit_) {
      out_->truncated = true;
      return;
    }
    out_->findings.push_back({Severity::kWarning, BBK_AREA_RECORD, code, stream_,
                              static_cast<int32_t>(record_), -1, -1, message});
    ++warnings_;
  }

  const Day day_;
  const int32_t stream_;
  const size_t limit_;
  FileFindings* const out_;
  size_t warnings_ = 0;
  int64_t record_ = 0;
  int64_t previous_key_ = 0;
  bbk_time_t previous_time_{};
};

// The first stream of kind with camera id camera ("" for none), as the
// cursors choose it; -1 when there is none.
int32_t FindStream(const bbk_file_t* file, int32_t kind, const std::string& camera) {
  bbk_header_t header;
  if (bbk_file_header(file, &header, nullptr) != BBK_OK) return -1;
  for (int32_t i = 0; i < header.stream_count; ++i) {
    bbk_stream_info_t info;
    if (bbk_file_stream_info(file, i, &info, nullptr) != BBK_OK) continue;
    // The lowest index wins: with one camera at streams 2 and 5 this gives 2 for both, which is
    // how AddRecordWarnings recognises 5 as a stream to skip.
    if (info.kind == kind && camera == info.camera_id) return i;
  }
  return -1;
}

// Runs the checks over one cursor of family; Record and Next are the
// family's record type and next function.
template <typename Record, typename Next, typename ToSample>
bool CheckCursor(const bbk_file_t* file, int family, const char* camera, SampleChecks* checks,
                 Next next, ToSample to_sample, std::string* error) {
  bbk_cursor_t* raw = nullptr;
  bbk_error_t failure;
  const int opened = bbk_cursor_open(file, family, camera, nullptr, &raw, &failure);
  // Takes ownership before opened is looked at, so every return below closes a cursor that was
  // handed out; a null pointer never reaches the closer.
  CursorPtr cursor(raw, &bbk_cursor_close);
  if (opened == BBK_ENOMEM) {
    *error = failure.message;
    return false;
  }
  if (opened != BBK_OK) return true;
  Record record;
  int code;
  while ((code = next(cursor.get(), &record, &failure)) == BBK_OK) {
    // Stopping here leaves code at BBK_OK, so reaching the limit counts as success.
    if (!checks->Check(to_sample(record))) break;
  }
  if (code == BBK_ENOMEM) {
    *error = failure.message;
    return false;
  }
  return true;
}

}  // namespace

bool AddRecordWarnings(const std::string& path, size_t limit, FileFindings* out,
                       std::string* error) {
  bbk_file_t* raw = nullptr;
  bbk_error_t failure;
  const int opened = bbk_file_open(path.c_str(), &raw, &failure);
  FilePtr file(raw, &bbk_file_close);
  if (opened == BBK_ENOMEM) {
    *error = failure.message;
    return false;
  }
  if (opened != BBK_OK) return true;
  const Day day = HeaderDay(file.get());
  const size_t before = out->findings.size();
  // The part of the limit still free: with 10 allowed and 4 added by the status records, the first
  // camera gets 6. Findings already in out are not counted. No stream appends more than it was
  // given, so the subtraction cannot wrap.
  const auto left = [&] { return limit - (out->findings.size() - before); };

  SampleChecks status(day, FindStream(file.get(), BBK_STREAM_STATUS, ""), left(), out);
  if (!CheckCursor<bbk_status_t>(file.get(), BBK_RECORDS_STATUS, nullptr, &status,
                                 bbk_cursor_next_status, FromStatus, error)) {
    return false;
  }
  bbk_header_t header;
  if (bbk_file_header(file.get(), &header, nullptr) != BBK_OK) return true;
  for (int32_t i = 0; i < header.stream_count && !out->truncated; ++i) {
    bbk_stream_info_t info;
    if (bbk_file_stream_info(file.get(), i, &info, nullptr) != BBK_OK) continue;
    const std::string camera = info.camera_id;
    // A camera's later streams are never read: the cursor takes its first.
    if (info.kind != BBK_STREAM_CAMERA || FindStream(file.get(), info.kind, camera) != i) continue;
    SampleChecks samples(day, i, left(), out);
    if (!CheckCursor<bbk_camera_status_t>(file.get(), BBK_RECORDS_CAMERA_STATUS, camera.c_str(),
                                          &samples, bbk_cursor_next_camera_status, FromCamera,
                                          error)) {
      return false;
    }
  }
  return true;
}

}  // namespace tools
}  // namespace bbkconv
