// export with --from and --to, and export --bwc of a camera's stream, read
// through the cursors a record at a time; under --verbose they take the read
// exports. Both ways must write the same bytes for every format and window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/recorder_day.h"
#include "tests/test_util.h"
#include "tests/tools/day_files.h"
#include "tests/tools/tool_runner.h"

namespace bbkconv_test {
namespace {

constexpr int kExitUsage = 2;

enum class Rows { kAny, kSomeNotAll, kNone, kRefused };

struct Window {
  const char* name;
  const char* from;  // empty: not given
  const char* to;
  Rows csv_rows;  // what the CSV holds, for every file below
};

// The recorder days sample each minute from midnight, with alarms from
// HH:01:40 to HH:06:40 and camera events on the hour and half hour; the
// small files hold 10:00:00 to 10:00:11.
const Window kWindows[] = {
    {"whole day", "", "", Rows::kAny},
    {"inside the day, from within an alarm", "01:05:00", "10:00:06", Rows::kSomeNotAll},
    {"within one alarm", "00:03:00", "00:04:00", Rows::kAny},
    {"ends included", "10:00:00", "10:00:00", Rows::kAny},
    {"from only", "20:00:00", "", Rows::kAny},
    {"to only", "", "00:30:00", Rows::kAny},
    {"empty", "03:00:30", "03:00:45", Rows::kNone},
    {"across midnight, which the tool refuses", "18:00:00", "06:00:00", Rows::kRefused},
};

struct Source {
  std::string file;
  std::string camera;  // --bwc; empty for the main stream
};

class ToolWindowStreamingTest : public ::testing::Test {
 protected:
  std::vector<Source> Sources() {
    // Two days of every family, so that a window picks records of both.
    const RecorderDay recorder = RecorderDay::Make({2 * 86400, 60, 0, 600, 6, 3});
    const std::string full = dir_.File("recorder.bbk");
    const std::string camera = dir_.File("camera-days.bbk");
    EXPECT_TRUE(recorder.WriteFull(full));
    EXPECT_TRUE(recorder.WriteCamera(camera));
    return {{full, ""},
            {camera, RecorderDay::kCameraId},
            {WriteFullFile(dir_.File("full.bbk")), ""},
            {WriteCameraFile(dir_.File("camera.bbk")), kCameraId}};
  }

  ToolResult Run(std::vector<std::string> args, bool verbose) {
    if (verbose) args.insert(args.begin(), "--verbose");
    return RunTool(args, dir_.path().string());
  }

  ScratchDir dir_;
};

TEST_F(ToolWindowStreamingTest, CursorReadsExportWhatTheReadExportsExport) {
  const std::vector<std::vector<std::string>> formats = {
      {"--format", "csv"},
      {"--format", "gpx"},
      {"--format", "gpx", "--gpx-version", "1.0", "--all-points"},
      {"--format", "kml", "--utc-offset", "+08:00"},
      {"--format", "geojson", "--all-points"},
  };
  for (const Source& source : Sources()) {
    std::vector<std::string> base = {"export", source.file, "-o", "-"};
    if (!source.camera.empty()) base.insert(base.end(), {"--bwc", source.camera});
    std::vector<std::string> csv = base;
    csv.insert(csv.end(), {"--format", "csv"});
    const ToolResult whole = Run(csv, false);
    ASSERT_EQ(whole.exit_code, 0) << whole.err;
    if (!source.camera.empty()) {
      // The camera's track carries its id as the name, and its events and
      // alarms as marks.
      std::vector<std::string> gpx = base;
      gpx.insert(gpx.end(), {"--format", "gpx"});
      const std::string track = Run(gpx, false).out;
      EXPECT_NE(track.find("<name>" + source.camera + "</name>"), std::string::npos);
      EXPECT_NE(track.find("<type>event</type>"), std::string::npos);
      EXPECT_NE(track.find("<type>alarm</type>"), std::string::npos);
    }
    const size_t whole_lines = Lines(whole.out).size();
    for (const Window& w : kWindows) {
      for (const std::vector<std::string>& format : formats) {
        std::vector<std::string> args = base;
        args.insert(args.end(), format.begin(), format.end());
        if (*w.from != '\0') args.insert(args.end(), {"--from", w.from});
        if (*w.to != '\0') args.insert(args.end(), {"--to", w.to});
        SCOPED_TRACE(source.file + " " + source.camera + ", " + w.name + ", " + format[1] +
                     (format.size() > 2 ? " " + format[2] : ""));
        const ToolResult streamed = Run(args, false);
        const ToolResult legacy = Run(args, true);
        EXPECT_EQ(streamed.exit_code, legacy.exit_code);
        EXPECT_TRUE(streamed.out == legacy.out);
        if (w.csv_rows == Rows::kRefused) {
          EXPECT_EQ(streamed.exit_code, kExitUsage);
          continue;
        }
        ASSERT_EQ(streamed.exit_code, 0) << streamed.err;
        EXPECT_EQ(streamed.err, "");
        if (format[1] != "csv") continue;
        const size_t lines = Lines(streamed.out).size();  // the header row and the records
        if (w.csv_rows == Rows::kNone) {
          EXPECT_EQ(lines, 1u);
        }
        if (w.csv_rows == Rows::kSomeNotAll) {
          EXPECT_GT(lines, 1u);
          EXPECT_LT(lines, whole_lines);
        }
      }
    }
  }
}

}  // namespace
}  // namespace bbkconv_test
