// bbkconv trips, stops and summary run as a child process on generated
// days: the tables in text, --json and --csv agree with the library's own
// analysis of the file, options reach the analysis, several files with a
// damaged one give the good rows and exit code 3.
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/value.h>

#include <cctype>
#include <cmath>
#include <ctime>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bbkconv/bbk.h"
#include "bbkconv/bbk_analytics.h"
#include "tests/test_util.h"
#include "tests/tools/fleet_days.h"
#include "tests/tools/tool_runner.h"

namespace bbkconv_test {
namespace {

struct FileClose {
  void operator()(bbk_file_t* f) const { bbk_file_close(f); }
};
struct AnalysisFree {
  void operator()(bbk_analysis_t* a) const { bbk_analysis_free(a); }
};
using Analysis = std::unique_ptr<bbk_analysis_t, AnalysisFree>;

// The library's analysis of the file at path, the truth the tool must show.
Analysis Analyze(const std::string& path, const bbk_analysis_options_t& options) {
  bbk_error_t error;
  bbk_file_t* file = nullptr;
  EXPECT_EQ(bbk_file_open(path.c_str(), &file, &error), BBK_OK) << error.message;
  const std::unique_ptr<bbk_file_t, FileClose> owned(file);
  bbk_analysis_t* analysis = nullptr;
  EXPECT_EQ(bbk_analyze_file(file, &options, &analysis, &error), BBK_OK) << error.message;
  return Analysis(analysis);
}

bbk_analysis_options_t Defaults() {
  bbk_analysis_options_t o = BBK_ANALYSIS_OPTIONS_INIT;
  return o;
}

// "YYYY-MM-DD HH:MM:SS" of a time key, computed apart from the tool.
std::string KeyText(int64_t key) {
  const time_t seconds = static_cast<time_t>(key);
  struct tm parts;
  gmtime_r(&seconds, &parts);
  char text[32];
  std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

Json::Value ParseJson(const std::string& text) {
  Json::Value value;
  std::istringstream in(text);
  std::string errors;
  EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &value, &errors)) << errors;
  return value;
}

// RFC 4180 records: fields split at commas outside quotes, quotes undone.
std::vector<std::vector<std::string>> ParseCsv(const std::string& text) {
  std::vector<std::vector<std::string>> rows(1);
  std::string field;
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',') {
      rows.back().push_back(field);
      field.clear();
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      rows.back().push_back(field);
      field.clear();
      rows.emplace_back();
      ++i;
    } else {
      field += c;
    }
  }
  if (rows.back().empty()) rows.pop_back();
  return rows;
}

// The CSV's rows as objects keyed by the header row.
std::vector<std::map<std::string, std::string>> CsvObjects(const std::string& text) {
  const auto rows = ParseCsv(text);
  std::vector<std::map<std::string, std::string>> objects;
  for (size_t r = 1; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].size(), rows[0].size()) << "row " << r;
    std::map<std::string, std::string> o;
    for (size_t c = 0; c < rows[r].size() && c < rows[0].size(); ++c) o[rows[0][c]] = rows[r][c];
    objects.push_back(o);
  }
  return objects;
}

class ToolFleetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    day_ = dir_.File("day.bbk");
    WriteFleetDay(day_, BuildDay(FourTripDay()).samples, FourTripAlarms());
  }
  ToolResult Run(const std::vector<std::string>& args) {
    return RunTool(args, dir_.path().string());
  }

  ScratchDir dir_;
  std::string day_;
};

TEST_F(ToolFleetTest, TripsInEveryFormAgreeWithTheLibrary) {
  const Analysis truth = Analyze(day_, Defaults());
  const size_t n = bbk_analysis_trip_count(truth.get());
  ASSERT_EQ(n, 4u);
  const ToolResult json = Run({"trips", "--json", day_});
  const ToolResult csv = Run({"trips", "--csv", day_});
  const ToolResult text = Run({"trips", day_});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  ASSERT_EQ(csv.exit_code, 0) << csv.err;
  ASSERT_EQ(text.exit_code, 0) << text.err;
  const Json::Value doc = ParseJson(json.out);
  EXPECT_EQ(doc["terminal_id"].asString(), "UNIT0001");
  ASSERT_EQ(doc["trips"].size(), n);
  const auto rows = CsvObjects(csv.out);
  ASSERT_EQ(rows.size(), n);
  const std::vector<std::string> lines = Lines(text.out);
  ASSERT_EQ(lines.size(), n + 1);  // the heading row and a row per trip
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    bbk_trip_t t;
    bbk_error_t error;
    ASSERT_EQ(bbk_analysis_trip(truth.get(), i, &t, &error), BBK_OK);
    const Json::Value& j = doc["trips"][static_cast<Json::ArrayIndex>(i)];
    EXPECT_EQ(j["trip"].asInt64(), static_cast<int64_t>(i + 1));
    EXPECT_EQ(j["start"].asString(), KeyText(t.start.time_key_s));
    EXPECT_EQ(j["end"].asString(), KeyText(t.end.time_key_s));
    EXPECT_EQ(j["duration_s"].asInt64(), t.duration_s);
    EXPECT_EQ(j["idle_s"].asInt64(), t.idle_s);
    EXPECT_NEAR(j["distance_km"].asDouble(), t.distance_m / 1000, 0.0005);
    EXPECT_NEAR(j["max_speed_kmh"].asDouble(), t.max_speed_kmh, 0.005);
    EXPECT_NEAR(j["avg_speed_kmh"].asDouble(), t.avg_speed_kmh, 0.005);
    EXPECT_NEAR(j["start_latitude"].asDouble(), t.start.latitude_deg, 1e-6);
    EXPECT_NEAR(j["end_longitude"].asDouble(), t.end.longitude_deg, 1e-6);
    EXPECT_EQ(j["truncated"].asInt(), t.truncated);
    // CSV carries the same values in the same columns.
    EXPECT_EQ(rows[i].at("start"), j["start"].asString());
    EXPECT_EQ(rows[i].at("duration_s"), std::to_string(t.duration_s));
    EXPECT_NEAR(std::stod(rows[i].at("distance_km")), t.distance_m / 1000, 0.0005);
    // The text row shows the times and the duration as H:MM:SS.
    EXPECT_NE(lines[i + 1].find(j["start"].asString()), std::string::npos) << lines[i + 1];
    char duration[32];
    std::snprintf(duration, sizeof(duration), "%lld:%02lld:%02lld",
                  static_cast<long long>(t.duration_s / 3600),
                  static_cast<long long>(t.duration_s / 60 % 60),
                  static_cast<long long>(t.duration_s % 60));
    EXPECT_NE(lines[i + 1].find(duration), std::string::npos) << lines[i + 1];
  }
  // And the plan's own truth: its trips' starts and, within 0.5 %, the
  // distances it drove.
  const BuiltDay built = BuildDay(FourTripDay());
  ASSERT_EQ(built.trips.size(), n);
  for (size_t i = 0; i < n; ++i) {
    const Json::Value& j = doc["trips"][static_cast<Json::ArrayIndex>(i)];
    EXPECT_EQ(j["start"].asString(), KeyText(built.trips[i].start_key)) << i;
    EXPECT_NEAR(j["distance_km"].asDouble(), built.trips[i].distance_m / 1000,
                built.trips[i].distance_m / 1000 * 0.005)
        << i;
  }
  EXPECT_EQ(doc["trips"][0]["start"].asString(), "2026-12-22 06:30:00");
}

TEST_F(ToolFleetTest, TextTableAlignsItsColumns) {
  const ToolResult text = Run({"trips", day_});
  ASSERT_EQ(text.exit_code, 0) << text.err;
  const std::vector<std::string> lines = Lines(text.out);
  ASSERT_GE(lines.size(), 2u);
  // Numbers are right-aligned: the "km" column ends where its heading does.
  const size_t km_end = lines[0].find(" km ") + 3;
  for (size_t i = 1; i < lines.size(); ++i) {
    ASSERT_GT(lines[i].size(), km_end) << lines[i];
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(lines[i][km_end - 1]))) << lines[i];
    EXPECT_EQ(lines[i][km_end], ' ') << lines[i];
  }
}

TEST_F(ToolFleetTest, StopsAgreeWithTheLibrary) {
  const Analysis truth = Analyze(day_, Defaults());
  const size_t n = bbk_analysis_stop_count(truth.get());
  ASSERT_GE(n, 3u);
  const ToolResult json = Run({"stops", "--json", day_});
  const ToolResult csv = Run({"stops", "--csv", day_});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  const Json::Value doc = ParseJson(json.out);
  ASSERT_EQ(doc["stops"].size(), n);
  const auto rows = CsvObjects(csv.out);
  ASSERT_EQ(rows.size(), n);
  for (size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    bbk_stop_t s;
    bbk_error_t error;
    ASSERT_EQ(bbk_analysis_stop(truth.get(), i, &s, &error), BBK_OK);
    const Json::Value& j = doc["stops"][static_cast<Json::ArrayIndex>(i)];
    EXPECT_EQ(j["start"].asString(), KeyText(s.start.time_key_s));
    EXPECT_EQ(j["duration_s"].asInt64(), s.duration_s);
    EXPECT_EQ(j["idle_s"].asInt64(), s.idle_s);
    if (s.ignition_known != 0) {
      EXPECT_EQ(j["ignition_on_s"].asInt64(), s.ignition_on_s);
    } else {
      EXPECT_TRUE(j["ignition_on_s"].isNull());
    }
    EXPECT_EQ(rows[i].at("idle_s"), std::to_string(s.idle_s));
  }
}

// Each threshold option reaches the analysis: the tool's trips are the
// library's under the same options.
TEST_F(ToolFleetTest, OptionsReachTheAnalysis) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    void (*set)(bbk_analysis_options_t*);
  };
  const std::vector<Case> cases = {
      {"long stops join trips",
       {"--min-stop-duration", "1500"},
       [](bbk_analysis_options_t* o) { o->min_stop_duration_s = 1500; }},
      {"fast motion only",
       {"--moving-speed", "45"},
       [](bbk_analysis_options_t* o) { o->moving_speed_kmh = 45; }},
      {"long trips only",
       {"--min-trip-duration", "1000", "--min-trip-distance", "20000"},
       [](bbk_analysis_options_t* o) {
         o->min_trip_duration_s = 1000;
         o->min_trip_distance_m = 20000;
       }},
      {"no clean-up", {"--no-clean"}, [](bbk_analysis_options_t* o) { o->clean_positions = 0; }},
      {"short gap",
       {"--max-gap", "600", "--max-sample-interval", "60"},
       [](bbk_analysis_options_t* o) {
         o->max_gap_s = 600;
         o->max_sample_interval_s = 60;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bbk_analysis_options_t options = Defaults();
    c.set(&options);
    const Analysis truth = Analyze(day_, options);
    std::vector<std::string> args = {"trips", "--json", day_};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ToolResult r = Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const Json::Value doc = ParseJson(r.out);
    ASSERT_EQ(doc["trips"].size(), bbk_analysis_trip_count(truth.get()));
    for (Json::ArrayIndex i = 0; i < doc["trips"].size(); ++i) {
      bbk_trip_t t;
      bbk_error_t error;
      ASSERT_EQ(bbk_analysis_trip(truth.get(), i, &t, &error), BBK_OK);
      EXPECT_EQ(doc["trips"][i]["end"].asString(), KeyText(t.end.time_key_s));
    }
  }
  // The first case does change the trips: the 10-minute stand no longer
  // splits the first two.
  EXPECT_LT(
      ParseJson(Run({"trips", "--json", "--min-stop-duration", "1500", day_}).out)["trips"].size(),
      4u);
}

TEST_F(ToolFleetTest, SummaryRowsAgreeWithTheDaySummaries) {
  const Analysis truth = Analyze(day_, Defaults());
  ASSERT_EQ(bbk_analysis_day_count(truth.get()), 1u);
  bbk_day_summary_t d;
  bbk_error_t error;
  ASSERT_EQ(bbk_analysis_day(truth.get(), 0, &d, &error), BBK_OK);
  const ToolResult json = Run({"summary", "--json", day_});
  ASSERT_EQ(json.exit_code, 0) << json.err;
  const Json::Value doc = ParseJson(json.out);
  ASSERT_EQ(doc["days"].size(), 1u);
  const Json::Value& row = doc["days"][0];
  EXPECT_EQ(row["file"].asString(), day_);
  EXPECT_EQ(row["terminal_id"].asString(), "UNIT0001");
  EXPECT_EQ(row["date"].asString(), "2026-12-22");
  EXPECT_NEAR(row["distance_km"].asDouble(), d.distance_m / 1000, 0.0005);
  EXPECT_EQ(row["driving_s"].asInt64(), d.driving_s);
  EXPECT_EQ(row["idle_s"].asInt64(), d.idle_s);
  EXPECT_EQ(row["parked_s"].asInt64(), d.parked_s);
  EXPECT_EQ(row["no_data_s"].asInt64(), d.no_data_s);
  EXPECT_EQ(row["driving_s"].asInt64() + row["idle_s"].asInt64() + row["parked_s"].asInt64() +
                row["no_data_s"].asInt64(),
            86400);
  EXPECT_EQ(row["trips"].asInt(), d.trip_count);
  EXPECT_EQ(row["records"].asInt64(), d.records);
  EXPECT_EQ(row["alarms"].asInt64(), 3);
  EXPECT_EQ(row["alarms_by_type"]["over speed"].asInt64(), 2);
  EXPECT_EQ(row["alarms_by_type"]["door"].asInt64(), 1);  // input 1, named in the header
  EXPECT_NEAR(row["temperature_inside_min_c"].asDouble(), d.temperature_inside_min_c, 0.005);
  EXPECT_NEAR(row["temperature_outside_max_c"].asDouble(), d.temperature_outside_max_c, 0.005);
  const auto csv = CsvObjects(Run({"summary", "--csv", day_}).out);
  ASSERT_EQ(csv.size(), 1u);
  EXPECT_EQ(csv[0].at("alarms_by_type"), "door=1;over speed=2");
  EXPECT_EQ(csv[0].at("driving_s"), std::to_string(d.driving_s));
}

// Several files, one damaged and one missing: each failure is named, the
// good files' rows are printed, and the exit code says the output is
// partial; with only bad files there is nothing and the command fails.
TEST_F(ToolFleetTest, SummaryGoesOnPastBadFiles) {
  FleetFile other;
  other.terminal_id = "UNIT,\"7\"";  // CSV must quote it
  const std::string second = dir_.File("second.bbk");
  WriteFleetDay(second, BuildDay(FourTripDay()).samples, {}, other);
  const std::string damaged = dir_.File("damaged.bbk");
  std::ofstream(damaged) << "{\"not\": \"a black-box file\"}";
  const std::string missing = dir_.File("missing.bbk");
  const ToolResult r = Run({"summary", "--csv", day_, damaged, second, missing});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_NE(r.err.find(damaged), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(missing), std::string::npos) << r.err;
  EXPECT_EQ(Lines(r.err).size(), 2u) << r.err;
  const auto rows = CsvObjects(r.out);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].at("file"), day_);
  EXPECT_EQ(rows[1].at("file"), second);
  EXPECT_EQ(rows[1].at("terminal_id"), "UNIT,\"7\"");
  EXPECT_NE(r.out.find("\"UNIT,\"\"7\"\"\""), std::string::npos) << r.out;
  const Json::Value doc = ParseJson(Run({"summary", "--json", day_, damaged}).out);
  EXPECT_EQ(doc["failed"][0].asString(), damaged);
  EXPECT_EQ(doc["days"].size(), 1u);
  const ToolResult bad = Run({"summary", damaged, missing});
  EXPECT_EQ(bad.exit_code, 1);
  EXPECT_EQ(bad.out, "");
}

TEST_F(ToolFleetTest, RefusesWhatItCannotUse) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  };
  const std::string missing = dir_.File("missing.bbk");
  const std::vector<Case> cases = {
      {"bad offset", {"trips", day_, "--utc-offset", "+8"}, 2, "--utc-offset"},
      {"unknown zone", {"stops", day_, "--time-zone", "Nowhere/Atall"}, 2, "Nowhere/Atall"},
      {"zone leaving the database",
       {"summary", day_, "--time-zone", "../../etc/passwd"},
       2,
       "--time-zone"},
      {"json and csv", {"trips", day_, "--json", "--csv"}, 2, "excludes"},
      {"negative threshold", {"trips", day_, "--min-idle", "-5"}, 2, "--min-idle"},
      {"unreadable file", {"trips", missing}, 1, "missing.bbk"},
      {"one unreadable file", {"summary", missing}, 1, "missing.bbk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolResult r = Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// Days begin at the midnights the options name: the recorder's clock by
// default, or a zone's.
TEST_F(ToolFleetTest, TimeZoneSplitsTheDays) {
  const auto days = [&](const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"summary", "--json", day_};
    args.insert(args.end(), extra.begin(), extra.end());
    const ToolResult r = Run(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return ParseJson(r.out)["days"];
  };
  ASSERT_EQ(days({}).size(), 1u);
  // The clock is UTC+08:00 and days begin at UTC midnight, 08:00 on the
  // clock: the day from 06:00 to 15:00 on the clock spans two.
  const Json::Value split = days({"--utc-offset", "+08:00", "--time-zone", "+00:00"});
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0]["date"].asString(), "2026-12-21");
  EXPECT_EQ(split[1]["date"].asString(), "2026-12-22");
  // Tokyo is UTC+09:00: on a UTC+08:00 clock its midnight is 23:00, so
  // the samples (06:00 to 15:00) lie in one of its days. Without the
  // system's zone database the name is refused, and there is nothing to see.
  const ToolResult tokyo =
      Run({"summary", "--json", day_, "--utc-offset", "+08:00", "--time-zone", "Asia/Tokyo"});
  if (tokyo.exit_code == 0) {
    const Json::Value d = ParseJson(tokyo.out)["days"];
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["date"].asString(), "2026-12-22");
  }
}

}  // namespace
}  // namespace bbkconv_test
