/*
 * Puts the whole report together as one HTML string from an analysed day. MakeDayReport passes a
 * single HtmlWriter through the section writers, so the order of the calls is the order on the
 * page. The head comes first and leaves the html element open for everything after it. The
 * time-based sections share one TimeAxis and are left out together when it is not valid.
 */
#include "report_page.h"

#include <cstdio>

#include "bbkconv/bbk.h"
#include "fleet_time.h"
#include "html_writer.h"
#include "report_charts.h"
#include "report_map.h"
#include "report_style.h"
#include "report_tables.h"
#include "report_time_axis.h"

namespace bbkconv {
namespace tools {
namespace {

// "2026-12-22" or "2026-12-22 to 2026-12-23": the days the file covers.
std::string DaysText(const FleetDay& day) {
  // Also guards front() and back(), which must not be called on an empty list.
  if (day.days.empty()) return "no data";
  const bbk_day_summary_t& a = day.days.front();
  const bbk_day_summary_t& b = day.days.back();
  const std::string first = FormatDate(a.year, a.month, a.day);
  if (day.days.size() == 1) return first;
  return first + " to " + FormatDate(b.year, b.month, b.day);
}

std::string OffsetText(int32_t seconds) {
  char text[16];
  // The sign is split off first, since dividing a negative value would put a minus in both fields:
  // -12600 gives 12600, then 3 hours and 210 % 60 = 30, so "-03:30".
  const int32_t m = seconds < 0 ? -seconds : seconds;
  std::snprintf(text, sizeof(text), "%c%02d:%02d", seconds < 0 ? '-' : '+', m / 3600, m / 60 % 60);
  return text;
}

void WriteHead(const FleetDay& day, HtmlWriter* html) {
  html->Trusted("<!DOCTYPE html>\n");
  html->Open("html", {{"lang", "en"}});
  html->Open("head");
  html->Empty("meta", {{"charset", "utf-8"}});
  html->Empty("meta", {{"name", "viewport"}, {"content", "width=device-width, initial-scale=1"}});
  html->Element("title", {}, "Day report " + day.terminal_id + " " + DaysText(day));
  html->Open("style");
  // Browsers do not decode character references inside a style element, so the sheet has to go out
  // exactly as written.
  html->Trusted(kReportStyle);
  html->Close();
  html->Close();
}

void WriteTitle(const FleetDay& day, HtmlWriter* html) {
  html->Open("header", {{"class", "title"}});
  html->Element("h1", {}, "Vehicle " + day.terminal_id + ": " + DaysText(day));
  html->Element("p", {}, "File " + day.file);
  html->Element(
      "p", {},
      "Times are the recorder's clock (UTC" + OffsetText(day.options.clock_utc_offset_s) + ").");
  html->Close();
}

void WriteFooter(const FleetDay& day, HtmlWriter* html) {
  const bbk_analysis_options_t& o = day.options;
  char text[512];
  // The strings from DecimalText live until the end of this statement, so their c_str() pointers
  // are good for the call. A longer text would be cut to the buffer.
  std::snprintf(text, sizeof(text),
                "Made by bbkconv %s. Moving from %s km/h; a trip after %d s or %s m of motion, "
                "ended by %d s of stillness or a gap of %d s; idle after %d s; no data beyond %d s "
                "between samples; positions %s.",
                bbk_version_string(), DecimalText(o.moving_speed_kmh).c_str(),
                o.min_trip_duration_s, DecimalText(o.min_trip_distance_m).c_str(),
                o.min_stop_duration_s, o.max_gap_s, o.min_idle_s, o.max_sample_interval_s,
                o.clean_positions != 0 ? "cleaned" : "as recorded");
  html->Element("footer", {}, text);
}

}  // namespace

std::string MakeDayReport(const FleetDay& day) {
  HtmlWriter html;
  WriteHead(day, &html);
  html.Open("body");
  html.Open("main");
  WriteTitle(day, &html);
  WriteSummaryFigures(day, &html);
  WriteTrackMap(day, &html);
  const TimeAxis axis(day);
  // Without a valid axis the charts and the alarm timeline are skipped, while the map, tables and
  // footer are still written.
  if (axis.valid()) {
    WriteSpeedChart(day, axis, &html);
    WriteTemperatureChart(day, axis, &html);
    WriteAlarmTimeline(day, axis, &html);
  }
  WriteTripsTable(day, &html);
  WriteStopsTable(day, &html);
  WriteFooter(day, &html);
  return html.Finish();
}

}  // namespace tools
}  // namespace bbkconv
