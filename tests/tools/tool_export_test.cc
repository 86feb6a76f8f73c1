// bbkconv export read back by independent readers: GPX by gpsbabel, GeoJSON
// and CSV by ogrinfo. Each reader check is skipped only when the reader is
// not installed (scripts/setup installs both).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include <string>
#include <vector>

#include "tests/test_util.h"
#include "tests/tools/day_files.h"
#include "tests/tools/tool_runner.h"

namespace bbkconv_test {
namespace {

// Most tests write a generated day, export it with the tool and check the result through a
// separate program, so a wrong idea of a format cannot pass by agreeing with itself. The tests of
// time windows, standard input and pipes look at the tool's output directly and need no reader.
class ToolExportTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.File(name); }
  ToolResult Run(const std::vector<std::string>& args, const std::string& stdin_path = "") {
    return RunTool(args, dir_.path().string(), stdin_path);
  }
  // Runs an installed reader, or skips the test when it is absent.
  ToolResult Reader(const std::string& name, const std::vector<std::string>& args) {
    // With the program absent nothing runs and a default ToolResult comes back. The skip itself is
    // made in the test body, by SKIP_WITHOUT before the call.
    const std::string program = FindOnPath(name);
    if (program.empty()) return ToolResult{};
    return RunProgram(program, args, dir_.path().string());
  }
  std::string Export(const std::string& file, const std::string& format,
                     const std::vector<std::string>& extra = {}) {
    // The format is also the file's suffix, so a second export in the same format within one test
    // overwrites the first.
    const std::string out = Path("out." + format);
    std::vector<std::string> args = {"export", file, "--format", format, "-o", out};
    args.insert(args.end(), extra.begin(), extra.end());
    const ToolResult r = Run(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return out;
  }
  std::vector<std::string> Find(const std::string& text, const std::string& needle) {
    std::vector<std::string> found;
    // This counts matching lines, not matches: a line holding needle twice is found once. The
    // expected counts therefore rely on the reader printing one item per line.
    for (const std::string& line : Lines(text)) {
      if (line.find(needle) != std::string::npos) found.push_back(line);
    }
    return found;
  }

  LogCapture quiet_;  // the writers' lines stay out of the test output
  ScratchDir dir_;
};

// A macro, because GTEST_SKIP returns from the function it stands in and has to leave the test
// itself. The name must be a string literal, as it is joined to the message.
#define SKIP_WITHOUT(name) \
  if (FindOnPath(name).empty()) GTEST_SKIP() << name " is not installed"

TEST_F(ToolExportTest, GpsbabelReadsTheTrackAndWaypoints) {
  SKIP_WITHOUT("gpsbabel");
  // The day has no trip: --all-points draws the track of every fix.
  const std::string gpx =
      Export(WriteFullFile(Path("f.bbk")), "gpx", {"--utc-offset", "+08:00", "--all-points"});
  // The recorder's clock is taken as UTC+08:00, so its 10:00:00 must arrive as 02:00:00; utc=0
  // asks gpsbabel to print UTC.
  const ToolResult track =
      Reader("gpsbabel", {"-t", "-i", "gpx", "-f", gpx, "-o", "unicsv,utc=0", "-F", "-"});
  ASSERT_EQ(track.exit_code, 0) << track.err;
  const std::vector<std::string> points = Lines(track.out);
  ASSERT_EQ(points.size(), 11u) << track.out;  // a header and ten fixes
  EXPECT_EQ(points[1], "1,22.500000,114.000000,2026/12/22,02:00:00");
  // The position moves 0.0001 degrees a second, so 11 seconds after 22.5000 it is 22.5011. Seconds
  // 0 to 11 hold twelve samples but give ten points, as two have no fix.
  EXPECT_EQ(points[10], "10,22.501100,114.001100,2026/12/22,02:00:11");

  const ToolResult waypoints =
      Reader("gpsbabel", {"-w", "-i", "gpx", "-f", gpx, "-o", "unicsv,utc=0", "-F", "-"});
  ASSERT_EQ(waypoints.exit_code, 0) << waypoints.err;
  const std::vector<std::string> marks = Lines(waypoints.out);
  ASSERT_EQ(marks.size(), 4u) << waypoints.out;
  // Outside any trip the day is one stop, at its first sample.
  EXPECT_NE(marks[1].find("22.500000,114.000000,\"Stop 1\""), std::string::npos) << marks[1];
  EXPECT_NE(marks[2].find("22.500200,114.000200,\"type 20\""), std::string::npos) << marks[2];
  EXPECT_NE(marks[3].find("22.500800,114.000800,\"event 3/4\""), std::string::npos) << marks[3];
}

TEST_F(ToolExportTest, GpxStartsASegmentAfterAGap) {
  SKIP_WITHOUT("gpsbabel");
  const std::string gpx = Export(WriteStatusFile(Path("s.bbk")), "gpx", {"--all-points"});
  // gpsbabel keeps the segments it reads when it writes GPX again.
  const ToolResult r = Reader("gpsbabel", {"-t", "-i", "gpx", "-f", gpx, "-o", "gpx", "-F", "-"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Two segments with still ten points in all: the gap splits the track without dropping or
  // repeating a fix.
  EXPECT_EQ(Find(r.out, "<trkseg>").size(), 2u) << r.out;
  EXPECT_EQ(Find(r.out, "<trkpt").size(), 10u) << r.out;
}

TEST_F(ToolExportTest, OgrinfoReadsTheGeoJson) {
  SKIP_WITHOUT("ogrinfo");
  const std::string geojson = Export(WriteFullFile(Path("f.bbk")), "geojson", {"--all-points"});
  const ToolResult r = Reader("ogrinfo", {"-ro", "-al", geojson});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Two segments of the track, the stop, the alarm and the event.
  EXPECT_EQ(Find(r.out, "Feature Count: 5").size(), 1u) << r.out;
  // GeoJSON puts longitude before latitude. The second line starts at 114.0007, which places the
  // gap just before that fix.
  const std::vector<std::string> lines = Find(r.out, "LINESTRING (");
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_NE(lines[0].find("(114.0 22.5,114.0001 22.5001,"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("(114.0007 22.5007,"), std::string::npos) << lines[1];
  EXPECT_EQ(Find(r.out, "POINT (114.0002 22.5002)").size(), 1u) << r.out;
  EXPECT_EQ(Find(r.out, "POINT (114.0008 22.5008)").size(), 1u) << r.out;
  // The quotes must be escaped in the JSON, and the reader undoes that, so the stored text has to
  // come back exactly.
  EXPECT_EQ(Find(r.out, "text (String) = door <open> & \"shut\"").size(), 1u) << r.out;
  // No --utc-offset is given here, so the recorder's 10:00:02 goes out unshifted with a zero
  // offset.
  EXPECT_EQ(Find(r.out, "time (DateTime) = 2026/12/22 10:00:02+00").size(), 1u) << r.out;
}

TEST_F(ToolExportTest, OgrinfoReadsTheCsv) {
  SKIP_WITHOUT("ogrinfo");
  const std::string csv = Export(WriteStatusFile(Path("s.bbk")), "csv");
  // A CSV has no geometry of its own; these options tell ogrinfo which columns make the points.
  const ToolResult r = Reader("ogrinfo", {"-ro", "-al", "-oo", "X_POSSIBLE_NAMES=longitude", "-oo",
                                          "Y_POSSIBLE_NAMES=latitude", csv});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The CSV has a row for each of the 12 samples, while the GPX track of the same day holds only
  // the ten fixes.
  EXPECT_EQ(Find(r.out, "Feature Count: 12").size(), 1u) << r.out;
  EXPECT_EQ(Find(r.out, "POINT (114.0011 22.5011)").size(), 1u) << r.out;
  EXPECT_EQ(Find(r.out, "time (String) = 2026-12-22 10:00:11").size(), 1u) << r.out;
}

TEST_F(ToolExportTest, CameraStreamAndTimeWindow) {
  const std::string camera = WriteCameraFile(Path("c.bbk"));
  const ToolResult r = Run({"export", camera, "--bwc", kCameraId, "--format", "csv", "--from",
                            "10:00:03", "--to", "10:00:06"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> rows = Lines(r.out);
  // Both ends of the window are included: seconds 3, 4, 5 and 6 give four rows, and the header
  // makes five.
  ASSERT_EQ(rows.size(), 5u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(rows[1].rfind("2026-12-22 10:00:03,", 0), 0u);
  EXPECT_EQ(rows[4].rfind("2026-12-22 10:00:06,", 0), 0u);

  const ToolResult no_camera = Run({"export", camera, "--format", "csv"});
  EXPECT_EQ(no_camera.exit_code, 1);
}

TEST_F(ToolExportTest, ReadsStandardInput) {
  const std::string file = WriteStatusFile(Path("s.bbk"));
  const ToolResult r = Run({"export", "-", "--format", "geojson", "--all-points"}, file);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("{\"type\":\"FeatureCollection\"", 0), 0u);
  EXPECT_NE(r.out.find("\"type\":\"LineString\""), std::string::npos);
}

TEST_F(ToolExportTest, TextThatIsNotUtf8StaysReadable) {
  // An alarm text in a single-byte code page, stored unchanged by the writer.
  std::vector<StatusRecord> day = StatusDay();
  AlarmRecord alarm;
  std::memset(&alarm, 0, sizeof(alarm));
  alarm.from = day[1].time;
  alarm.to = day[1].time;
  alarm.type = 20;
  // In UTF-8, 0xE9 opens a multi-byte sequence that 0x01 cannot continue, so the text is invalid.
  // 0x01 alone is valid but a control character, and the exports treat the two bytes differently.
  std::strcpy(alarm.ainfo, "caf\xE9\x01!");
  const std::vector<AlarmRecord> alarms = {alarm};
  const std::vector<PinfoRecord> people;
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  ASSERT_TRUE(ConvertBBKStructToBsonFile_Ex(&info, nullptr, &day, Path("t.bbk").c_str(), &people,
                                            &alarms, nullptr, nullptr));
  const ToolResult geojson = Run({"export", Path("t.bbk"), "--format", "geojson"});
  ASSERT_EQ(geojson.exit_code, 0) << geojson.err;
  // The invalid byte becomes a question mark, while the control character is kept as a JSON
  // escape.
  EXPECT_NE(geojson.out.find("\"text\":\"caf?\\u0001!\""), std::string::npos) << geojson.out;
  const ToolResult gpx = Run({"export", Path("t.bbk"), "--format", "gpx"});
  ASSERT_EQ(gpx.exit_code, 0) << gpx.err;
  // XML 1.0 cannot hold U+0001, not even as a character reference, so GPX leaves it out.
  EXPECT_NE(gpx.out.find("<desc>caf?!</desc>"), std::string::npos) << gpx.out;
  // JSON text of the stream documents cannot hold such bytes.
  const ToolResult dump = Run({"dump", Path("t.bbk")});
  EXPECT_EQ(dump.exit_code, 1);
  EXPECT_EQ(dump.err,
            "bbkconv: " + Path("t.bbk") + ": element 0 of \"bson\" holds text that is not UTF-8\n");
  // A plain return, since GTEST_SKIP would report the whole test as skipped although the checks
  // above have run.
  if (FindOnPath("ogrinfo").empty()) return;
  const std::string file = Path("t.geojson");
  WriteFileBytes(file, std::vector<uint8_t>(geojson.out.begin(), geojson.out.end()));
  const ToolResult read = Reader("ogrinfo", {"-ro", "-al", "-so", file});
  EXPECT_EQ(read.exit_code, 0) << read.err;
  // The two features are the stop and the alarm: the day has no trip and --all-points is not
  // given, so there is no track.
  EXPECT_EQ(Find(read.out, "Feature Count: 2").size(), 1u) << read.out;
}

TEST_F(ToolExportTest, WritesInPlaceToATargetThatIsNoRegularFile) {
  // Renaming a finished temporary over a device or a pipe would replace it;
  // such a target is written in place.
  const std::string file = WriteStatusFile(Path("s.bbk"));
  const std::string pipe = Path("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  std::string received;
  // Opening a FIFO blocks until its other end is opened too, so the reader must be on a thread of
  // its own before the tool starts. Its read ends when the writer closes the pipe.
  std::thread reader([&] {
    std::ifstream in(pipe, std::ios::binary);
    received.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  });
  const ToolResult r = Run({"export", file, "--format", "csv", "-o", pipe});
  // The thread fills received, so it must not be read before the join, which returns only once a
  // writer has opened and closed the pipe.
  reader.join();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // A header and 12 samples: the whole export went through the pipe.
  EXPECT_EQ(Lines(received).size(), 13u);
  struct stat info;
  ASSERT_EQ(stat(pipe.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace
}  // namespace bbkconv_test
