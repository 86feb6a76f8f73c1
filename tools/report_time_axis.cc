#include "report_time_axis.h"

#include <algorithm>
#include <cmath>

#include "fleet_time.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr int64_t kHour = 3600;
constexpr int kMaxTicks = 13;

// The tick step, in whole hours of the clock, that labels the span with at
// most kMaxTicks ticks.
int64_t TickStep(int64_t span_s) {
  for (int64_t hours : {1, 2, 3, 4, 6, 12, 24, 48, 168}) {
    if (span_s / (hours * kHour) < kMaxTicks) return hours * kHour;
  }
  return span_s / kMaxTicks + 1;
}

}  // namespace

TimeAxis::TimeAxis(const FleetDay& day) {
  if (!day.days.empty()) {
    start_ = day.days.front().start_key_s;
    end_ = day.days.back().start_key_s + day.days.back().length_s;
  } else if (!day.points.empty()) {
    start_ = day.points.front().time_key_s;
    end_ = day.points.back().time_key_s;
  }
}

double TimeAxis::ToX(double key_s) const {
  const double f = (key_s - static_cast<double>(start_)) / static_cast<double>(end_ - start_);
  return kPlotLeft + std::clamp(f, 0.0, 1.0) * (kPlotRight - kPlotLeft);
}

int TimeAxis::columns() const { return static_cast<int>(kPlotRight - kPlotLeft); }

void TimeAxis::Draw(double top, double bottom, HtmlWriter* svg) const {
  const int64_t step = TickStep(end_ - start_);
  // Ticks at whole multiples of the step on the clock (time keys count
  // the clock's seconds, so a multiple of 3600 is a whole hour).
  int64_t tick = start_ - ((start_ % step) + step) % step;
  if (tick < start_) tick += step;
  svg->Open("g", {{"class", "axis"}});
  for (; tick <= end_; tick += step) {
    const std::string x = DecimalText(ToX(static_cast<double>(tick)));
    svg->Empty("line",
               {{"x1", x}, {"x2", x}, {"y1", DecimalText(top)}, {"y2", DecimalText(bottom)}});
    svg->Element("text", {{"x", x}, {"y", DecimalText(bottom + 14)}, {"text-anchor", "middle"}},
                 FormatClockOfKey(tick));
  }
  svg->Close();
}

}  // namespace tools
}  // namespace bbkconv
