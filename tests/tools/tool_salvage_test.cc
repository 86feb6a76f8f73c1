// bbkconv salvage run as a child process: the lines it prints per family and
// per damaged stream, its exit codes, and that what it writes validates.
#include <bbkconv/bbk.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/test_util.h"
#include "tests/tools/day_files.h"
#include "tests/tools/tool_runner.h"

namespace bbkconv_test {
namespace {

using Bytes = std::vector<uint8_t>;
using LinesOf = std::vector<std::string>;

// Each test gets its own fixture object, and so its own dir_, which lets the tests reuse names
// such as saved.bbk.
class ToolSalvageTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.File(name); }
  ToolResult Run(const std::vector<std::string>& args) {
    return RunTool(args, dir_.path().string());
  }
  // A copy of the file at good as damaged.bbk, cut at cut bytes into its
  // stream index.
  std::string CutInto(const std::string& good, int32_t index, int64_t cut) {
    bbk_file_t* file = nullptr;
    EXPECT_EQ(bbk_file_open(good.c_str(), &file, nullptr), BBK_OK);
    bbk_stream_info_t info{};
    EXPECT_EQ(bbk_file_stream_info(file, index, &info, nullptr), BBK_OK);
    bbk_file_close(file);
    Bytes bytes = ReadFileBytes(good);
    // Keeps all that precedes the stream plus its first cut bytes: a stream at offset 100 with cut
    // 12 leaves 112 bytes. The sum must stay within the file, since resize would otherwise append
    // zeros.
    bytes.resize(static_cast<size_t>(info.file_offset + cut));
    WriteFileBytes(Path("damaged.bbk"), bytes);
    return Path("damaged.bbk");
  }

  LogCapture quiet_;  // the writers' lines stay out of the test output
  ScratchDir dir_;
};

// With nothing damaged, the output must equal the input byte for byte, not merely hold the same
// records.
TEST_F(ToolSalvageTest, IntactFileSavesEverythingAndExitsZero) {
  const std::string good = WritePeopleFile(Path("people.bbk"));
  const ToolResult r = Run({"salvage", good, "-o", Path("saved.bbk")});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Lines(r.out), (LinesOf{"status: 12 saved, 0 lost", "personnel: 2 saved, 0 lost"}));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFileBytes(Path("saved.bbk")), ReadFileBytes(good));
}

TEST_F(ToolSalvageTest, LostRecordsExitThreeAndTheOutputValidates) {
  const std::string good = WritePeopleFile(Path("people.bbk"));
  // A gzip header takes at least 10 bytes, so 12 reaches past it. Stream 0 lies before the cut and
  // stays whole, hence all 12 status records; how many personnel records were lost cannot be told,
  // hence "unknown".
  const std::string damaged = CutInto(good, 1, 12);  // inside the personnel member's data
  const ToolResult r = Run({"salvage", damaged, "-o", Path("saved.bbk")});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(Lines(r.out), (LinesOf{"stream 1: damaged", "status: 12 saved, 0 lost",
                                   "personnel: 0 saved, unknown lost"}));
  const ToolResult check = Run({"validate", Path("saved.bbk")});
  EXPECT_EQ(check.exit_code, 0) << check.out << check.err;
}

TEST_F(ToolSalvageTest, NothingSavedOrNoHeaderExitsOne) {
  const std::string good = WriteStatusFile(Path("status.bbk"));
  struct Case {
    const char* name;
    std::string input;
    const char* message;
  };
  // CutInto writes damaged.bbk while this table is being built, whereas the second entry only
  // names its file, which must be written before the loop starts.
  const Case cases[] = {
      {"cut inside the only gzip header", CutInto(good, 0, 6), " could be saved"},
      {"no black-box file", Path("not.bbk"), " cannot be read"},
  };
  WriteFileBytes(Path("not.bbk"), Bytes(32, 'x'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolResult r = Run({"salvage", c.input, "-o", Path("saved.bbk")});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "");
    // A failure is told in exactly one line on standard error, with standard output left empty.
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find(std::string("bbkconv: ")), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Both cases name the same output, so a file left by the first would also fail the second.
    EXPECT_FALSE(FileExists(Path("saved.bbk")));
  }
}

TEST_F(ToolSalvageTest, OutputIsRequired) {
  const std::string good = WriteStatusFile(Path("status.bbk"));
  // Exit code 2 marks wrong usage, apart from 1 for an input that yields nothing and 3 for a
  // partial rescue.
  EXPECT_EQ(Run({"salvage", good}).exit_code, 2);
}

}  // namespace
}  // namespace bbkconv_test
