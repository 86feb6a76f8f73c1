// The track exports of a status stream read it a record at a time through
// the cursors, with --from and --to too; under --verbose they take the read
// exports. Every way must write the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/recorder_day.h"
#include "tests/test_util.h"
#include "tests/tools/day_files.h"
#include "tests/tools/driving_day.h"
#include "tests/tools/tool_runner.h"

namespace bbkconv_test {
namespace {

TEST(ToolTrackStreamingTest, CursorReadsExportWhatTheReadExportsExport) {
  ScratchDir dir;
  // Every family over two hours (hourly alarms, camera events).
  const RecorderDay recorder = RecorderDay::Make({2 * 3600, 1, 0, 10, 6, 3});
  const std::string recorder_file = dir.File("recorder.bbk");
  ASSERT_TRUE(recorder.WriteFull(recorder_file));
  const std::vector<std::string> files = {WriteDrivingDay(dir.File("driving.bbk")), recorder_file,
                                          WriteFullFile(dir.File("full.bbk")),
                                          WritePlainFile(dir.File("plain.bbk"))};
  const std::vector<std::vector<std::string>> exports = {
      {"--format", "gpx"},
      {"--format", "gpx", "--gpx-version", "1.0", "--all-points"},
      {"--format", "kml", "--utc-offset", "+08:00"},
      {"--format", "geojson", "--all-points"},
  };
  for (const std::string& file : files) {
    for (const std::vector<std::string>& format : exports) {
      std::vector<std::string> args = {"export", file, "-o", "-"};
      args.insert(args.end(), format.begin(), format.end());
      SCOPED_TRACE(file + " " + format[1] + (format.size() > 2 ? " " + format[2] : ""));
      const ToolResult streamed = RunTool(args, dir.path().string());
      ASSERT_EQ(streamed.exit_code, 0) << streamed.err;
      EXPECT_EQ(streamed.err, "");
      std::vector<std::string> verbose = args;
      verbose.insert(verbose.begin(), "--verbose");
      const ToolResult legacy = RunTool(verbose, dir.path().string());
      EXPECT_EQ(legacy.exit_code, 0);
      EXPECT_TRUE(streamed.out == legacy.out);
      // A window over the whole day holds every record.
      std::vector<std::string> windowed = args;
      windowed.insert(windowed.end(), {"--from", "00:00:00", "--to", "23:59:59"});
      const ToolResult window = RunTool(windowed, dir.path().string());
      EXPECT_EQ(window.exit_code, 0);
      EXPECT_TRUE(streamed.out == window.out);
    }
  }
}

}  // namespace
}  // namespace bbkconv_test
