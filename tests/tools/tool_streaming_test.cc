// info and export --format csv read the status stream a record at a time
// through the cursors; under --verbose they take the read exports, whose
// diagnostic lines it shows. Both ways must print the same bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/recorder_day.h"
#include "tests/test_util.h"
#include "tests/tools/day_files.h"
#include "tests/tools/tool_runner.h"

namespace bbkconv_test {
namespace {

class ToolStreamingTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.File(name); }
  ToolResult Run(const std::vector<std::string>& args) {
    return RunTool(args, dir_.path().string());
  }

  // Every family over two hours, with bus values on some samples (one of
  // them without the unit's speed) so that every status column is filled.
  std::string WriteBusDay() {
    RecorderDay day = RecorderDay::Make({2 * 3600, 1, 0, 10, 6, 3});
    for (size_t i = 0; i < day.status.size(); i += 7) {
      StatusRecord& r = day.status[i];
      r.canValid = i % 14 == 0 ? 1 : 0;
      r.canUnitSpeed = 3;
      r.canSpeed = static_cast<uint16_t>(i % 120);
      r.canOdometer = 0x80000000u | static_cast<uint32_t>(i);
      r.canKey = static_cast<uint8_t>(0x80 | (i % 4));
      r.canBrake = 1;
    }
    const std::string path = Path("bus.bbk");
    EXPECT_TRUE(day.WriteFull(path));
    return path;
  }

  ScratchDir dir_;
};

TEST_F(ToolStreamingTest, CursorReadsPrintWhatTheReadExportsPrint) {
  const std::vector<std::string> files = {
      WriteBusDay(), WriteFullFile(Path("full.bbk")), WritePeopleFile(Path("people.bbk")),
      WritePlainFile(Path("plain.bbk")), WriteCameraFile(Path("camera.bbk"))};
  const std::vector<std::vector<std::string>> commands = {
      {"info"},
      {"info", "--json"},
      {"export", "--format", "csv", "-o", "-"},
      {"export", "--format", "csv", "--from", "00:10:00", "--to", "01:20:30", "-o", "-"},
  };
  for (const std::string& file : files) {
    for (std::vector<std::string> args : commands) {
      args.insert(args.begin() + 1, file);
      const ToolResult streamed = Run(args);
      args.insert(args.begin() + 1, "--verbose");
      const ToolResult legacy = Run(args);
      EXPECT_EQ(streamed.exit_code, legacy.exit_code) << args[0] << " " << file;
      EXPECT_EQ(streamed.out, legacy.out) << args[0] << " " << file;
      if (streamed.exit_code == 0) {
        EXPECT_EQ(streamed.err, "") << args[0] << " " << file;
      }
    }
  }
}

}  // namespace
}  // namespace bbkconv_test
