// bbkconv export's track formats on generated days with trips: each export
// is checked against its schema (xmllint, offline, with the copies in
// tests/data/schemas) or by an independent GeoJSON validator, and read back
// by independent readers (ogrinfo, gpsbabel). A check whose program is not
// installed is skipped; scripts/setup installs them all.
#include <gtest/gtest.h>
#include <json/json.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "tests/test_util.h"
#include "tests/tools/day_files.h"
#include "tests/tools/driving_day.h"
#include "tests/tools/tool_runner.h"

namespace bbkconv_test {
namespace {

// Runs bbkconv on generated day files and judges the KML, GPX and GeoJSON it writes by schema or
// validator, by counting markup in the raw text, and by what outside readers report. The fixture's
// Export runs the tool, expects exit code 0 and returns the path of the new output, which the
// validators and readers then take. Expected totals are built from kTripSamples, kStops and
// kAlarms, so a change to the generated driving day has to be matched there. A missing main
// program skips a whole test, while a missing secondary reader only leaves out its section.
constexpr char kKmlSchema[] = "kml22/ogc/kml/2.2.0/kml22gx.xsd";  // imports KML 2.2
constexpr char kGpx11Schema[] = "gpx/gpx11_trackpoint.xsd";       // with the extension
constexpr char kGpx10Schema[] = "gpx/gpx10.xsd";
// The day's three stops (before, between and after the trips) and three
// alarm episodes (the ignition, over speed, input 1).
constexpr unsigned kStops = 3;
constexpr unsigned kAlarms = 3;

// Counts hits by resuming one byte after each match, so overlapping matches count too. Needles
// such as "<trkpt " carry their bracket and trailing space so that a longer element name, or the
// closing tag, is not counted.
size_t Count(const std::string& text, const std::string& needle) {
  size_t n = 0;
  for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
  return n;
}

// The most digits that follow a decimal point anywhere in text.
size_t LongestFraction(const std::string& text) {
  size_t longest = 0;
  for (size_t at = text.find('.'); at != std::string::npos; at = text.find('.', at + 1)) {
    // Only a point that follows a digit starts a fraction, which passes over dots in words. The
    // test for 0 has to come first because text[at - 1] would otherwise reach before the string,
    // and the cast matters because isdigit is undefined for the negative values that UTF-8 bytes
    // have where char is signed.
    if (at == 0 || !std::isdigit(static_cast<unsigned char>(text[at - 1]))) continue;
    size_t n = 0;
    // The size test comes before the index, so a number that ends the text stops cleanly. For
    // "114.0010816" n ends at 7.
    while (at + 1 + n < text.size() && std::isdigit(static_cast<unsigned char>(text[at + 1 + n])))
      ++n;
    longest = std::max(longest, n);
  }
  return longest;
}

// True for whatever exists at the path, a directory included. It serves the node module, which is
// found by its path and not through PATH.
bool Installed(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in. Inside a
// helper it would leave only the helper and the test body would run on.
#define SKIP_WITHOUT(name) \
  if (FindOnPath(name).empty()) GTEST_SKIP() << name " is not installed"

// GoogleTest builds a new fixture for each test, so the scratch directory and the export counter
// start afresh and no test sees another's files.
class ToolTrackExportTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.File(name); }
  ToolResult Run(const std::vector<std::string>& args) {
    return RunTool(args, dir_.path().string());
  }
  // An empty path from FindOnPath means the program is absent, so tests check for an optional
  // program before they call this.
  ToolResult Program(const std::string& name, const std::vector<std::string>& args) {
    return RunProgram(FindOnPath(name), args, dir_.path().string());
  }
  // Exports file as format (extra options after) into a file of its own.
  std::string Export(const std::string& file, const std::string& format,
                     const std::vector<std::string>& extra = {}) {
    // The counter rises before use, giving out1.kml, then out2.gpx and so on. A test can therefore
    // hold several exports of one day without one overwriting another.
    const std::string out = Path("out" + std::to_string(++exports_) + "." + format);
    std::vector<std::string> args = {"export", file, "--format", format, "-o", out};
    args.insert(args.end(), extra.begin(), extra.end());
    const ToolResult r = Run(args);
    // A fatal ASSERT cannot be used in a function that returns a value. After a failed run the
    // path is still returned, and the checks that read it may fail as well.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return out;
  }
  // Goes through bytes and the iterator constructor, so zero bytes and invalid UTF-8 reach the
  // text searches unchanged.
  std::string Text(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }
  // xmllint against one of tests/data/schemas, never reaching the network.
  void ExpectSchemaValid(const std::string& file, const std::string& schema) {
    // The catalog that maps the KML schema's imports to local copies is passed in the environment,
    // hence the detour through env, which sets it for this one process. With --nonet an import
    // that the catalog misses is an error, not a download.
    const std::string schemas = BBKCONV_SCHEMA_DIR;
    const ToolResult r = Program(
        "env", {"XML_CATALOG_FILES=" + schemas + "/kml22/catalog.xml", FindOnPath("xmllint"),
                "--nonet", "--noout", "--schema", schemas + "/" + schema, file});
    EXPECT_EQ(r.exit_code, 0) << schema << ":\n" << r.err;
    // xmllint writes its verdict to stderr. Comparing the whole of it means that a warning beside
    // the verdict fails the check too.
    EXPECT_EQ(r.err, file + " validates\n");
  }
  // Both halves are needed: node itself, and the validator module at a path set when the tests are
  // built.
  bool HaveGeoJsonValidator() {
    return !FindOnPath("node").empty() && Installed(BBKCONV_GEOJSON_CHECK_MODULE);
  }
  void ExpectGeoJsonValid(const std::string& file) {
    const ToolResult r = Program("node", {BBKCONV_GEOJSON_CHECK, file});
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  }
  // Needs xmllint, so callers skip first when it is absent. The second export names no GPX version
  // and is held to the 1.1 schema, which pins 1.1 as the default.
  void ExpectEveryExportValid(const std::string& day, const std::vector<std::string>& extra) {
    const auto with = [&](std::vector<std::string> options) {
      // The options arrive by value, so appending the shared extras changes only this copy.
      options.insert(options.end(), extra.begin(), extra.end());
      return options;
    };
    ExpectSchemaValid(Export(day, "kml", extra), kKmlSchema);
    ExpectSchemaValid(Export(day, "gpx", extra), kGpx11Schema);
    ExpectSchemaValid(Export(day, "gpx", with({"--gpx-version", "1.0"})), kGpx10Schema);
    if (HaveGeoJsonValidator()) ExpectGeoJsonValid(Export(day, "geojson", extra));
  }

  // Held only for its effect during the test. Being declared first, it is destroyed last, after
  // the scratch directory.
  LogCapture quiet_;
  ScratchDir dir_;
  int exports_ = 0;
};

TEST_F(ToolTrackExportTest, KmlIsValidAndReadersSeeEveryTripAndMark) {
  SKIP_WITHOUT("xmllint");
  const std::string kml =
      Export(WriteDrivingDay(Path("day.bbk")), "kml", {"--utc-offset", "+08:00"});
  ExpectSchemaValid(kml, kKmlSchema);
  const std::string text = Text(kml);
  // Two gx:Tracks of a point a sample, each with its three arrays.
  EXPECT_EQ(Count(text, "<gx:Track>"), 2u);
  // With 90 samples a trip this is 180 coordinates, 180 angles and, for three arrays, 540 values.
  EXPECT_EQ(Count(text, "<gx:coord>"), 2u * kTripSamples);
  EXPECT_EQ(Count(text, "<gx:angles>"), 2u * kTripSamples);
  EXPECT_EQ(Count(text, "<gx:value>"), 3u * 2u * kTripSamples);
  // Three and not six, because the array fields are declared once for the document and both tracks
  // refer to them.
  EXPECT_EQ(Count(text, "<gx:SimpleArrayField name="), 3u);
  // Recorder 08:10:00 at +08:00 is 00:10:00 UTC.
  EXPECT_NE(text.find("<when>2026-12-22T00:10:00Z</when>"), std::string::npos);
  // KML puts longitude first. The last number is the altitude, written as 0.
  EXPECT_NE(text.find("<gx:coord>114.0000000 22.5000000 0</gx:coord>"), std::string::npos);

  if (!FindOnPath("ogrinfo").empty()) {
    const ToolResult r = Program("ogrinfo", {"-ro", "-al", "-so", kml});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // Each trip is written both as a LineString and as a gx:Track, which makes two features a
    // layer.
    EXPECT_NE(r.out.find("Layer name: Trip 1\nGeometry: Unknown (any)\nFeature Count: 2\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Layer name: Trip 2\nGeometry: Unknown (any)\nFeature Count: 2\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("Layer name: Stops\nGeometry: Unknown (any)\nFeature Count: " +
                         std::to_string(kStops) + "\n"),
              std::string::npos);
    EXPECT_NE(r.out.find("Layer name: Alarms\nGeometry: Unknown (any)\nFeature Count: " +
                         std::to_string(kAlarms) + "\n"),
              std::string::npos);
  }
  if (!FindOnPath("gpsbabel").empty()) {
    const ToolResult marks =
        Program("gpsbabel", {"-i", "kml", "-f", kml, "-o", "unicsv", "-F", "-"});
    ASSERT_EQ(marks.exit_code, 0) << marks.err;
    // Without -t gpsbabel hands out only the waypoints: one heading row, 3 stops and 3 alarms make
    // 7 lines.
    EXPECT_EQ(Lines(marks.out).size(), 1 + kStops + kAlarms) << marks.out;
    EXPECT_NE(marks.out.find(",\"over speed\",\"speeding\""), std::string::npos) << marks.out;
    // The LineStrings and the gx:Tracks both reach gpsbabel as tracks.
    const ToolResult tracks =
        Program("gpsbabel", {"-t", "-i", "kml", "-f", kml, "-o", "unicsv", "-F", "-"});
    ASSERT_EQ(tracks.exit_code, 0) << tracks.err;
    // Two trips in two forms of 90 points each, plus the heading row, make 361 lines.
    EXPECT_EQ(Lines(tracks.out).size(), 1 + 4u * kTripSamples);
  }
}

TEST_F(ToolTrackExportTest, GpxOfEitherVersionIsValidAndCarriesSpeedAndCourse) {
  SKIP_WITHOUT("xmllint");
  const std::string day = WriteDrivingDay(Path("day.bbk"));
  struct Case {
    const char* version;
    const char* schema;
    const char* first_point;  // as the GPX holds it
  };
  // The fragments pin order and indentation as well as values. Version 1.1 carries speed and
  // course in the extension, beside the temperature, while 1.0 has its own elements with the
  // course before the speed. Both give the speed in m/s: 40 km/h / 3.6 = 11.111.
  const Case cases[] = {
      {"1.1", kGpx11Schema,
       "<gpxtpx:TrackPointExtension>\n            <gpxtpx:atemp>5.5</gpxtpx:atemp>\n"
       "            <gpxtpx:speed>11.111</gpxtpx:speed>\n"
       "            <gpxtpx:course>90.0</gpxtpx:course>\n"},
      {"1.0", kGpx10Schema,
       "<time>2026-12-22T08:10:00Z</time>\n        <course>90.0</course>\n"
       "        <speed>11.111</speed>\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    const std::string gpx = Export(day, "gpx", {"--gpx-version", c.version});
    ExpectSchemaValid(gpx, c.schema);
    const std::string text = Text(gpx);
    EXPECT_EQ(Count(text, "<gpx version=\"" + std::string(c.version) + "\""), 1u);
    EXPECT_EQ(Count(text, "<trkseg>"), 2u);  // one a trip
    EXPECT_EQ(Count(text, "<trkpt "), 2u * kTripSamples);
    EXPECT_EQ(Count(text, "<wpt "), kStops + kAlarms);
    EXPECT_NE(text.find(c.first_point), std::string::npos) << text.substr(0, 3000);
    // Moves on to the next version instead of returning, so that the schema and count checks still
    // run for both when ogrinfo is absent.
    if (FindOnPath("ogrinfo").empty()) continue;
    const ToolResult r = Program("ogrinfo", {"-ro", "-al", "-so", gpx});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("Layer name: track_points\n"), std::string::npos) << r.out;
    // The closing newline keeps a count of 180 from matching inside 1800.
    EXPECT_NE(r.out.find("Feature Count: " + std::to_string(2 * kTripSamples) + "\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Feature Count: " + std::to_string(kStops + kAlarms) + "\n"),
              std::string::npos);
  }
}

TEST_F(ToolTrackExportTest, ReadersTakeTheSpeedOfEachGpxVersion) {
  SKIP_WITHOUT("gpsbabel");
  const std::string day = WriteDrivingDay(Path("day.bbk"));
  // GPX 1.0's own speed (m/s) and course.
  const ToolResult v10 =
      Program("gpsbabel", {"-t", "-i", "gpx", "-f", Export(day, "gpx", {"--gpx-version", "1.0"}),
                           "-o", "unicsv,utc=0", "-F", "-"});
  ASSERT_EQ(v10.exit_code, 0) << v10.err;
  const std::vector<std::string> rows = Lines(v10.out);
  // Fatal, because the rows below are read by index.
  ASSERT_EQ(rows.size(), 1 + 2u * kTripSamples);
  EXPECT_EQ(rows[0], "No,Latitude,Longitude,Speed,Course,Date,Time");
  EXPECT_EQ(rows[1], "1,22.500000,114.000000,11.11,90.0,2026/12/22,08:10:00");
  // The first point of the second trip. Numbering runs on across the tracks, so after 90 points it
  // is 91, and the course has turned from 90 to 270 for the way back.
  EXPECT_EQ(rows[1 + kTripSamples], "91,22.500000,114.097342,11.11,270.0,2026/12/22,08:35:00");
  // GPX 1.1's extension, as GDAL hands it out.
  if (FindOnPath("ogrinfo").empty()) return;
  // GDAL leaves the extension out unless GPX_USE_EXTENSIONS is set, and -fid limits the output to
  // one point.
  const ToolResult v11 = Program("ogrinfo", {"-ro", "--config", "GPX_USE_EXTENSIONS", "YES", "-q",
                                             Export(day, "gpx"), "track_points", "-fid", "1"});
  ASSERT_EQ(v11.exit_code, 0) << v11.err;
  EXPECT_NE(v11.out.find("<gpxtpx:speed>11.111</gpxtpx:speed>"), std::string::npos) << v11.out;
  EXPECT_NE(v11.out.find("<gpxtpx:course>90.0</gpxtpx:course>"), std::string::npos) << v11.out;
}

TEST_F(ToolTrackExportTest, GeoJsonIsValidRfc7946WithOneLineStringPerTrip) {
  // No program is needed up to the ogrinfo section, so this test does not skip: the parser is
  // linked in and the validator is an extra.
  const std::string geojson = Export(WriteDrivingDay(Path("day.bbk")), "geojson");
  if (HaveGeoJsonValidator()) ExpectGeoJsonValid(geojson);
  const std::string text = Text(geojson);
  Json::Value doc;
  std::string errors;
  std::istringstream in(text);
  ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &doc, &errors)) << errors;
  EXPECT_EQ(doc["type"].asString(), "FeatureCollection");
  // RFC 7946 dropped the crs member of the older GeoJSON and fixes the coordinates to WGS 84.
  EXPECT_FALSE(doc.isMember("crs"));
  const Json::Value& features = doc["features"];
  // The 8 features come in a fixed order that the indexes below rely on: trips at 0 and 1, stops
  // at 2 to 4, alarms at 5 to 7.
  ASSERT_EQ(features.size(), 2 + kStops + kAlarms);
  for (Json::ArrayIndex t = 0; t < 2; ++t) {
    SCOPED_TRACE(t);
    const Json::Value& trip = features[t];
    EXPECT_EQ(trip["geometry"]["type"].asString(), "LineString");
    EXPECT_EQ(trip["properties"]["kind"].asString(), "trip");
    const Json::Value& p = trip["properties"];
    // These arrays run parallel to the coordinates, one entry a sample, so a dropped or extra
    // entry would shift values onto the wrong points.
    for (const char* array : {"times", "speeds_kmh", "courses_deg", "ignition", "temperatures_c"}) {
      EXPECT_EQ(p[array].size(), static_cast<Json::ArrayIndex>(kTripSamples)) << array;
    }
    const Json::Value& first = trip["geometry"]["coordinates"][0];
    ASSERT_EQ(first.size(), 2u);  // longitude, then latitude
    EXPECT_NEAR(first[0].asDouble(), t == 0 ? 114.0 : 114.097342, 1e-6);
    EXPECT_NEAR(first[1].asDouble(), 22.5, 1e-6);
    // GeoJSON keeps km/h, while the GPX exports convert the same 40 to 11.111 m/s.
    EXPECT_EQ(p["speeds_kmh"][0].asDouble(), 40);
    EXPECT_EQ(p["courses_deg"][0].asDouble(), t == 0 ? 90 : 270);
    EXPECT_EQ(p["temperatures_c"][0].asDouble(), 5.5);
    EXPECT_EQ(p["ignition"][0].asInt(), 1);
  }
  EXPECT_EQ(features[0]["properties"]["times"][0].asString(), "2026-12-22T08:10:00Z");
  // The stop between the trips, idling all along.
  const Json::Value& stop = features[3]["properties"];
  EXPECT_EQ(stop["kind"].asString(), "stop");
  EXPECT_EQ(stop["idle_s"].asInt(), 600);
  // The stop lasts 610 seconds and the idling 600, so the two durations in the text differ by ten
  // seconds.
  EXPECT_EQ(stop["description"].asString(), "stopped 0:10:10, idle 0:10:00");
  const Json::Value& ignition = features[2 + kStops]["properties"];
  EXPECT_EQ(ignition["name"].asString(), "ACC");
  EXPECT_EQ(ignition["time"].asString(), "2026-12-22T08:10:00Z");
  // One episode spans both trips and the stop between them. The second trip starts at 08:35:00 and
  // its 90th sample, 89 steps of 10 seconds later, falls at 08:49:50.
  EXPECT_EQ(ignition["end"].asString(), "2026-12-22T08:49:50Z");
  const Json::Value& over_speed = features[3 + kStops]["properties"];
  EXPECT_EQ(over_speed["name"].asString(), "over speed");
  EXPECT_EQ(over_speed["text"].asString(), "speeding");
  // Rounded to 7 decimals at most.
  EXPECT_EQ(LongestFraction(text), 7u);

  if (FindOnPath("ogrinfo").empty()) return;
  const ToolResult r = Program("ogrinfo", {"-ro", "-al", geojson});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("Feature Count: " + std::to_string(2 + kStops + kAlarms) + "\n"),
            std::string::npos)
      << r.out.substr(0, 2000);
  EXPECT_NE(r.out.find("LINESTRING (114.0 22.5,114.0010816 22.5,"), std::string::npos);
  EXPECT_NE(r.out.find("name (String) = over speed"), std::string::npos);
}

// Texts from the file with markup characters, control bytes, invalid UTF-8
// and the two characters XML bars never make an export one a reader rejects.
TEST_F(ToolTrackExportTest, HostileTextsLeaveEveryExportValid) {
  SKIP_WITHOUT("xmllint");
  DayTexts texts;
  // \x01 is a control byte XML 1.0 bars, \xff never occurs in UTF-8, and "]]>" may not stand
  // unescaped in XML text.
  texts.terminal_id = "T<&\"'\x01\xff]]>";
  texts.input_name = "in<&\"'\x02\xc3";
  // Adds U+FFFF, the bytes ef bf bf: well-formed UTF-8, but not a character XML allows.
  texts.alarm_text = "a<&>\"'\x03\xfe\xef\xbf\xbf\\ end";
  const std::string day = WriteDrivingDay(Path("hostile.bbk"), texts);
  ExpectEveryExportValid(day, {});

  const std::string kml_file = Export(day, "kml");
  const std::string kml = Text(kml_file);
  // The two bytes \x01\xff leave a single question mark. In the description below, \x03, \xfe and
  // U+FFFF leave two, which fits a control byte that is dropped and a question mark for each of
  // the others.
  EXPECT_NE(kml.find("<name>T&lt;&amp;&quot;'?]]&gt;</name>"), std::string::npos)
      << kml.substr(0, 400);
  EXPECT_NE(kml.find("<description>a&lt;&amp;&gt;&quot;'??\\ end</description>"),
            std::string::npos);
  const std::string geojson = Text(Export(day, "geojson"));
  // JSON can carry more than XML: the control byte survives as an escape and U+FFFF as its own
  // bytes, so only the invalid \xfe becomes a question mark.
  EXPECT_NE(geojson.find("\"text\":\"a<&>\\\"'\\u0003?\xef\xbf\xbf\\\\ end\""), std::string::npos)
      << geojson.substr(geojson.find("\"text\""), 80);
  if (FindOnPath("gpsbabel").empty()) return;
  const ToolResult r =
      Program("gpsbabel", {"-i", "kml", "-f", kml_file, "-o", "unicsv", "-F", "-"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The quotation mark is doubled by the CSV writing, not by the export.
  EXPECT_NE(r.out.find("in<&\"\"'?"), std::string::npos) << r.out;  // the input's name
}

// A day on which the vehicle never left: no tracks, yet valid documents;
// --all-points keeps the track of every cleaned fix, split at the gap.
TEST_F(ToolTrackExportTest, DayWithoutTripsAndTheTrackOfAllPoints) {
  SKIP_WITHOUT("xmllint");
  const std::string day = WriteStatusFile(Path("short.bbk"));  // 11 s: no trip
  ExpectEveryExportValid(day, {});
  ExpectEveryExportValid(day, {"--all-points"});
  struct Case {
    const char* format;
    std::vector<std::string> options;
    const char* track;       // what one track opens with
    // The gap in the positions splits the day in two, so --all-points gives 2 tracks where the
    // plain export gives 0.
    size_t trips, segments;  // tracks without and with --all-points
  };
  const Case cases[] = {
      {"gpx", {}, "<trkseg>", 0, 2},
      {"gpx", {"--gpx-version", "1.0"}, "<trkseg>", 0, 2},
      {"kml", {}, "<gx:Track>", 0, 2},
      {"geojson", {}, "\"LineString\"", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // A count of 0 proves something only beside the second count, which shows that the same needle
    // does match once there is a track.
    EXPECT_EQ(Count(Text(Export(day, c.format, c.options)), c.track), c.trips);
    std::vector<std::string> all = c.options;
    all.push_back("--all-points");
    const std::string text = Text(Export(day, c.format, all));
    EXPECT_EQ(Count(text, c.track), c.segments);
  }
  const std::string kml = Text(Export(day, "kml", {"--all-points"}));
  EXPECT_NE(kml.find("<name>Segment 2</name>"), std::string::npos);
  // Twelve samples less the two without a position leave 10 coordinates over both segments.
  EXPECT_EQ(Count(kml, "<gx:coord>"), 10u);  // samples 5 and 6 have no fix
}

TEST_F(ToolTrackExportTest, OptionsForAnotherFormatAreUsageErrors) {
  const std::string day = WriteStatusFile(Path("s.bbk"));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"--format", "kml", "--gpx-version", "1.0"}, "bbkconv: --gpx-version: needs --format gpx\n"},
      {{"--format", "csv", "--all-points"},
       "bbkconv: --all-points: needs --format gpx, kml or geojson\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"export", day};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // Exit code 2 marks a usage error, and the exact message shows that the option was refused by
    // name and not silently ignored.
    const ToolResult r = Run(args);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.err, c.err);
  }
  // Here the format does fit and the value is wrong, so only the option's name is looked for in
  // the message.
  const ToolResult bad = Run({"export", day, "--format", "gpx", "--gpx-version", "1.2"});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(bad.err.find("--gpx-version"), std::string::npos) << bad.err;
}

}  // namespace
}  // namespace bbkconv_test
