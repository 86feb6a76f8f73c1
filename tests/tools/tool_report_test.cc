// bbkconv report run as a child process on generated days: the page holds
// every part with as many marks as the analysis has trips, stops and alarm
// episodes, fetches nothing, escapes the file's texts, and stays small for
// a day of samples; and the drawing's geometry and escaping writer on their
// own.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bbkconv/bbk.h"
#include "bbkconv/bbk_analytics.h"
#include "tests/test_util.h"
#include "tests/tools/fleet_days.h"
#include "tests/tools/tool_runner.h"
#include "tools/html_writer.h"
#include "tools/report_geometry.h"
#include "tools/utf8_text.h"

namespace bbkconv_test {
namespace {

using bbkconv::tools::DecimalText;
using bbkconv::tools::DecimateSeries;
using bbkconv::tools::EscapeHtml;
using bbkconv::tools::HtmlWriter;
using bbkconv::tools::PlaneFit;
using bbkconv::tools::PlanePoint;
using bbkconv::tools::ProjectMercator;
using bbkconv::tools::ReplaceInvalidUtf8;
using bbkconv::tools::RoundScaleLength;
using bbkconv::tools::SimplifyPolyline;
using bbkconv::tools::TimeValue;

struct Counts {
  size_t trips, stops, episodes;
};

Counts CountsOf(const std::string& path) {
  bbk_error_t error;
  bbk_file_t* file = nullptr;
  EXPECT_EQ(bbk_file_open(path.c_str(), &file, &error), BBK_OK) << error.message;
  bbk_analysis_t* analysis = nullptr;
  EXPECT_EQ(bbk_analyze_file(file, nullptr, &analysis, &error), BBK_OK) << error.message;
  const Counts c{bbk_analysis_trip_count(analysis), bbk_analysis_stop_count(analysis),
                 bbk_analysis_alarm_episode_count(analysis)};
  bbk_analysis_free(analysis);
  bbk_file_close(file);
  return c;
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The rows of the table with data-testid id: <tr> inside its <tbody>.
size_t TableRows(const std::string& page, const std::string& id) {
  const size_t table = page.find("data-testid=\"" + id + "\"");
  if (table == std::string::npos) return 0;
  const size_t body = page.find("<tbody>", table);
  const size_t end = page.find("</tbody>", body);
  return Occurrences(page.substr(body, end - body), "<tr>");
}

class ToolReportTest : public ::testing::Test {
 protected:
  ToolResult Run(const std::vector<std::string>& args) {
    return RunTool(args, dir_.path().string());
  }
  // The report of plan's day with alarms, read back.
  std::string Report(const DayPlan& plan, const std::vector<bbk_alarm_t>& alarms,
                     Counts* counts = nullptr) {
    const std::string day = dir_.File("day.bbk"), page = dir_.File("day.html");
    WriteFleetDay(day, BuildDay(plan).samples, alarms);
    if (counts != nullptr) *counts = CountsOf(day);
    const ToolResult r = Run({"report", day, "-o", page});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    return ReadText(page);
  }

  ScratchDir dir_;
};

// Whether the page has an attribute name, followed by white space or none
// and "=".
bool HasAttribute(const std::string& page, const std::string& name) {
  for (size_t at = page.find(name); at != std::string::npos; at = page.find(name, at + 1)) {
    size_t next = at + name.size();
    while (next < page.size() && std::isspace(static_cast<unsigned char>(page[next]))) ++next;
    if (next < page.size() && page[next] == '=') return true;
  }
  return false;
}

TEST_F(ToolReportTest, HoldsEveryPartWithItsMarks) {
  Counts c{};
  const std::string page = Report(FourTripDay(), FourTripAlarms(), &c);
  ASSERT_EQ(c.trips, 4u);
  ASSERT_GE(c.episodes, 2u);
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  for (const char* id :
       {"track-map", "speed-chart", "temperature-chart", "alarm-timeline", "trips-table",
        "stops-table", "summary", "scale-bar", "speed-legend", "track-start", "track-end"}) {
    EXPECT_EQ(Occurrences(page, std::string("data-testid=\"") + id + "\""), 1u) << id;
  }
  EXPECT_EQ(Occurrences(page, "data-testid=\"trip-line\""), c.trips);
  EXPECT_EQ(Occurrences(page, "data-testid=\"trip-band\""), c.trips);
  EXPECT_EQ(Occurrences(page, "data-testid=\"stop-marker\""), c.stops);
  EXPECT_EQ(Occurrences(page, "data-testid=\"alarm-episode\""), c.episodes);
  EXPECT_EQ(Occurrences(page, "data-testid=\"alarm-row\""), 2u);  // over speed and input 1
  EXPECT_EQ(TableRows(page, "trips-table"), c.trips);
  EXPECT_EQ(TableRows(page, "stops-table"), c.stops);
  // Self-contained: no script, and nothing that names another resource.
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_FALSE(HasAttribute(page, "src"));
  EXPECT_FALSE(HasAttribute(page, "href"));
  EXPECT_EQ(page.find("http:"), std::string::npos);
  EXPECT_EQ(page.find("https:"), std::string::npos);
  EXPECT_NE(page.find("@media print"), std::string::npos);
}

TEST_F(ToolReportTest, DayWithoutPositionsOrTemperaturesSaysSo) {
  // Samples without a fix or a temperature: the writer's records as given.
  std::vector<bbk_status_t> samples(120);
  for (size_t i = 0; i < samples.size(); ++i) {
    samples[i].time = TimeOfKey(KeyOfDaySecond(36000 + static_cast<int32_t>(i) * 5));
  }
  const std::string day = dir_.File("still.bbk"), page_path = dir_.File("still.html");
  FleetFile plain;
  plain.temperatures = false;
  WriteFleetDay(day, samples, {}, plain);
  ASSERT_EQ(Run({"report", day, "-o", page_path}).exit_code, 0);
  const std::string page = ReadText(page_path);
  EXPECT_NE(page.find("No temperature was recorded."), std::string::npos);
  EXPECT_NE(page.find("No alarm was recorded."), std::string::npos);
  EXPECT_EQ(Occurrences(page, "data-testid=\"trip-line\""), 0u);
  EXPECT_EQ(TableRows(page, "trips-table"), 0u);
}

// Texts from the file, and its name, reach the page only escaped and as
// valid UTF-8.
TEST_F(ToolReportTest, EscapesTheFilesTexts) {
  FleetFile header;
  header.terminal_id = "<b id=\"v\">&'\xFF";
  const std::string day = dir_.File("<i>&\"x\xC3.bbk"), page_path = dir_.File("day.html");
  WriteFleetDay(day, BuildDay(FourTripDay()).samples, FourTripAlarms(), header);
  const ToolResult r = Run({"report", day, "-o", page_path});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string page = ReadText(page_path);
  EXPECT_EQ(page.find("<b id"), std::string::npos);
  EXPECT_EQ(page.find("<i>"), std::string::npos);
  EXPECT_NE(page.find("&lt;b id=&quot;v&quot;&gt;&amp;&#39;\xEF\xBF\xBD"), std::string::npos);
  EXPECT_NE(page.find("&lt;i&gt;&amp;&quot;x\xEF\xBF\xBD.bbk"), std::string::npos);
  EXPECT_EQ(ReplaceInvalidUtf8(page), page);
}

// A whole day, one sample a second, stays within 2 MB.
TEST_F(ToolReportTest, ADayOfSamplesStaysSmall) {
  ASSERT_EQ(BuildDay(StopAndGoDay()).samples.size(), 86400u);
  Counts c{};
  const std::string page = Report(StopAndGoDay(), StopAndGoAlarms(), &c);
  EXPECT_LE(page.size(), 2u * 1024 * 1024);
  EXPECT_EQ(Occurrences(page, "data-testid=\"trip-line\""), c.trips);
  EXPECT_EQ(Occurrences(page, "data-testid=\"alarm-episode\""), c.episodes);
  RecordProperty("report_bytes", std::to_string(page.size()));
}

TEST(HtmlWriterTest, EscapesTextAndAttributes) {
  struct Case {
    const char* name;
    std::string in;
    std::string out;
  };
  const std::vector<Case> cases = {
      {"markup", "<a href=\"x\">&'", "&lt;a href=&quot;x&quot;&gt;&amp;&#39;"},
      {"plain UTF-8 stays", "Zürich 北京", "Zürich 北京"},
      {"stray continuation byte", "a\x80z", "a\xEF\xBF\xBDz"},
      {"cut sequence at the end", "a\xE2\x82", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"overlong slash", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"controls", std::string("a\0b\x1B[2J\x7F", 8),
       "a\xEF\xBF\xBD"
       "b\xEF\xBF\xBD[2J\xEF\xBF\xBD"},
      {"tab and line feed stay", "a\tb\nc", "a\tb\nc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(EscapeHtml(c.in), c.out);
  }
  HtmlWriter html;
  html.Open("div", {{"title", "\"><script>"}});
  html.Open("p");
  html.Text("</p></div><script>alert(1)</script>");
  html.Empty("br");
  EXPECT_EQ(html.Finish(),
            "<div title=\"&quot;&gt;&lt;script&gt;\"><p>&lt;/p&gt;&lt;/div&gt;&lt;script&gt;"
            "alert(1)&lt;/script&gt;<br/></p></div>");
  EXPECT_EQ(DecimalText(12.50), "12.5");
  EXPECT_EQ(DecimalText(3.0), "3");
  EXPECT_EQ(DecimalText(-0.04), "0");
  EXPECT_EQ(DecimalText(-0.25, 2), "-0.25");
  EXPECT_EQ(DecimalText(std::nan("")), "0");
}

TEST(ReportGeometryTest, ProjectsWebMercator) {
  const double edge = 20037508.342789244;  // pi * 6378137
  EXPECT_NEAR(ProjectMercator(0, 0).x, 0, 1e-9);
  EXPECT_NEAR(ProjectMercator(0, 0).y, 0, 1e-9);
  EXPECT_NEAR(ProjectMercator(0, 180).x, edge, 1e-6);
  EXPECT_NEAR(ProjectMercator(85.05112878, 0).y, edge, 1);
  EXPECT_NEAR(ProjectMercator(89.9, 0).y, edge, 1);  // clamped to the square map
  EXPECT_NEAR(ProjectMercator(-45, -90).y, -5621521.486, 0.01);
  EXPECT_NEAR(ProjectMercator(-45, -90).x, -edge / 2, 1e-6);
  // A fit keeps one scale for both axes, north up, the box centred.
  const PlaneFit fit({0, 0}, {2000, 1000}, 1000, 1000, 0, 0.5);
  EXPECT_DOUBLE_EQ(fit.metres_per_pixel(), 2);
  EXPECT_NEAR(fit.ToPixel({0, 1000}).x, 0, 1e-9);
  EXPECT_NEAR(fit.ToPixel({0, 1000}).y, 250, 1e-9);
  EXPECT_NEAR(fit.ToPixel({2000, 0}).y, 750, 1e-9);
  struct Case {
    double max;
    double round;
  };
  for (const Case& c : std::vector<Case>{
           {0, 0}, {1, 1}, {1.9, 1}, {3, 2}, {999, 500}, {1000, 1000}, {7300, 5000}, {0.3, 0.2}}) {
    EXPECT_DOUBLE_EQ(RoundScaleLength(c.max), c.round) << c.max;
  }
}

TEST(ReportGeometryTest, SimplifiesWithinTheTolerance) {
  // A straight line keeps its ends only; a tent its peak too, and a point
  // off it by less than the tolerance goes.
  std::vector<PlanePoint> line;
  for (int i = 0; i <= 100; ++i) line.push_back({static_cast<double>(i), 0});
  EXPECT_EQ(SimplifyPolyline(line, 0.5), (std::vector<size_t>{0, 100}));
  for (int i = 0; i <= 100; ++i) line[i].y = 0.6 * (1 - std::abs(i - 50) / 50.0);
  line[75].y -= 0.25;
  EXPECT_EQ(SimplifyPolyline(line, 0.5), (std::vector<size_t>{0, 50, 100}));
  EXPECT_EQ(SimplifyPolyline({}, 0.5), std::vector<size_t>{});
  EXPECT_EQ(SimplifyPolyline({{1, 1}}, 0.5), std::vector<size_t>{0});
  // A zigzag keeps every corner.
  std::vector<PlanePoint> zigzag;
  for (int i = 0; i < 2000; ++i) zigzag.push_back({i * 1.0, (i % 2) * 10.0});
  EXPECT_EQ(SimplifyPolyline(zigzag, 0.5).size(), zigzag.size());
  // A vehicle standing for a day, its fixes wandering within a fifth of a
  // pixel, is one point, and then the last.
  std::vector<PlanePoint> standing;
  for (int i = 0; i < 86400; ++i) {
    standing.push_back({100 + 0.2 * std::sin(i * 0.7), 50 + 0.2 * std::cos(i * 1.3)});
  }
  EXPECT_EQ(SimplifyPolyline(standing, 0.5), (std::vector<size_t>{0, 86399}));
  // No dropped point lies farther than twice the tolerance from the line
  // kept.
  std::vector<PlanePoint> circle;
  for (int i = 0; i < 1000; ++i) {
    circle.push_back({100 * std::cos(i / 200.0), 100 * std::sin(i / 200.0)});
  }
  const std::vector<size_t> kept = SimplifyPolyline(circle, 0.5);
  EXPECT_LT(kept.size(), 100u);
  for (size_t k = 0; k + 1 < kept.size(); ++k) {
    const PlanePoint a = circle[kept[k]], b = circle[kept[k + 1]];
    for (size_t i = kept[k] + 1; i < kept[k + 1]; ++i) {
      const double cross =
          std::fabs((b.x - a.x) * (circle[i].y - a.y) - (b.y - a.y) * (circle[i].x - a.x));
      EXPECT_LE(cross / std::hypot(b.x - a.x, b.y - a.y), 1.0 + 1e-9);
    }
  }
}

TEST(ReportGeometryTest, DecimationKeepsSpikes) {
  std::vector<TimeValue> series;
  for (int i = 0; i < 86400; ++i) series.push_back({static_cast<double>(i), 50});
  series[12345].v = 130;  // a one-second spike
  series[60000].v = -5;
  const std::vector<TimeValue> drawn = DecimateSeries(series, 0, 86400, 800);
  EXPECT_LE(drawn.size(), 4u * 800);
  double high = 0, low = 100;
  for (size_t i = 0; i < drawn.size(); ++i) {
    high = std::max(high, drawn[i].v);
    low = std::min(low, drawn[i].v);
    if (i > 0) {
      EXPECT_LT(drawn[i - 1].t, drawn[i].t);
    }
  }
  EXPECT_EQ(high, 130);
  EXPECT_EQ(low, -5);
  EXPECT_EQ(drawn.front().t, 0);
  EXPECT_EQ(drawn.back().t, 86399);
  // A series that fits is drawn as it is.
  const std::vector<TimeValue> few(series.begin(), series.begin() + 100);
  EXPECT_EQ(DecimateSeries(few, 0, 86400, 800).size(), 100u);
}

}  // namespace
}  // namespace bbkconv_test
