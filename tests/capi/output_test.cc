// bbk_output_t through the shared library: a new version of a file takes
// the target's place whole on commit, and leaves it untouched otherwise.
#include <bbkconv/bbk.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "tests/test_util.h"

namespace {

using bbkconv_test::ReadFileBytes;
using bbkconv_test::ScratchDir;
using bbkconv_test::WriteFileBytes;

const std::vector<uint8_t> kFormer = {'o', 'l', 'd', '\n'};
const std::string kNew = "new content\n";

// The caller owns the result and has to close it, after a commit as well as without one.
bbk_output_t* Open(const std::string& path) {
  bbk_output_t* output = nullptr;
  bbk_error_t error;
  EXPECT_EQ(bbk_output_open(path.c_str(), &output, &error), BBK_OK) << error.message;
  return output;
}

// Hands the code back unchecked, since some callers expect a refusal. The length is explicit and
// leaves out the terminating zero.
int Write(bbk_output_t* output, const std::string& text, bbk_error_t* error) {
  return bbk_output_write(output, text.data(), text.size(), error);
}

TEST(OutputTest, CommitPutsTheNewVersionInPlaceKeepingTheMode) {
  ScratchDir dir;
  const std::string target = dir.File("out.txt");
  WriteFileBytes(target, kFormer);
  // Differs from the 0644 that a new file gets under the common umask of 022, so the check below
  // shows the mode was taken over from the old file.
  ASSERT_EQ(chmod(target.c_str(), 0640), 0);

  bbk_output_t* output = Open(target);
  bbk_error_t error;
  // Split after "new " to show that successive writes are joined in order.
  ASSERT_EQ(Write(output, kNew.substr(0, 4), &error), BBK_OK);
  ASSERT_EQ(Write(output, kNew.substr(4), &error), BBK_OK);
  EXPECT_EQ(ReadFileBytes(target), kFormer) << "the target changed before the commit";
  ASSERT_EQ(bbk_output_commit(output, &error), BBK_OK) << error.message;
  bbk_output_close(output);

  const std::vector<uint8_t> stored = ReadFileBytes(target);
  EXPECT_EQ(std::string(stored.begin(), stored.end()), kNew);
  struct stat info;
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  // Directory iteration skips the dot entries, so the target alone counts as 1.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1)
      << "a temporary was left beside the target";
}

TEST(OutputTest, CloseWithoutCommitLeavesTheTarget) {
  ScratchDir dir;
  const std::string existing = dir.File("existing.txt");
  const std::string fresh = dir.File("fresh.txt");
  WriteFileBytes(existing, kFormer);
  // One target exists and has to keep its bytes; the other does not and must not appear.
  for (const std::string& target : {existing, fresh}) {
    SCOPED_TRACE(target);
    bbk_output_t* output = Open(target);
    bbk_error_t error;
    ASSERT_EQ(Write(output, kNew, &error), BBK_OK);
    bbk_output_close(output);
  }
  EXPECT_EQ(ReadFileBytes(existing), kFormer);
  EXPECT_FALSE(std::filesystem::exists(fresh));
}

TEST(OutputTest, FailuresAreInputOutputErrorsNamingThePath) {
  ScratchDir dir;
  const std::string missing_dir = dir.File("no/such/dir/out.txt");
  bbk_output_t* output = nullptr;
  bbk_error_t error;
  EXPECT_EQ(bbk_output_open(missing_dir.c_str(), &output, &error), BBK_EIO);
  EXPECT_EQ(error.code, BBK_EIO);
  EXPECT_EQ(std::string(error.message),
            "cannot open " + missing_dir + ": No such file or directory");
  EXPECT_EQ(output, nullptr);

  // A device takes the bytes in place; the full one refuses them at the
  // latest when they are flushed.
  output = Open("/dev/full");
  // One mebibyte in a single write. It may fail at once or be taken and fail only on flushing, so
  // the commit is tried just when the write succeeded, and either way the code has to be BBK_EIO.
  int code = Write(output, std::string(1 << 20, 'x'), &error);
  if (code == BBK_OK) code = bbk_output_commit(output, &error);
  EXPECT_EQ(code, BBK_EIO);
  EXPECT_EQ(std::string(error.message), "cannot write /dev/full: No space left on device");
  // The failure sticks: later writes are refused as invalid use, not tried again on the device.
  // The output still has to be closed.
  EXPECT_EQ(Write(output, kNew, &error), BBK_EINVAL) << "a failed output took more bytes";
  bbk_output_close(output);
}

TEST(OutputTest, RejectsNullArgumentsAndASecondCommit) {
  bbk_error_t error;
  bbk_output_t* output = nullptr;
  EXPECT_EQ(bbk_output_open(nullptr, &output, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_output_open("x", nullptr, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_output_write(nullptr, "x", 1, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_output_commit(nullptr, &error), BBK_EINVAL);
  bbk_output_close(nullptr);

  ScratchDir dir;
  output = Open(dir.File("once.txt"));
  // Null data is refused for a nonzero length and accepted for length 0. Unlike a failed write,
  // the refused call does not spoil the output: the next write and the commit succeed.
  EXPECT_EQ(bbk_output_write(output, nullptr, 1, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_output_write(output, nullptr, 0, &error), BBK_OK);
  ASSERT_EQ(bbk_output_commit(output, &error), BBK_OK);
  // After a commit only the close is left; further commits and writes are refused.
  EXPECT_EQ(bbk_output_commit(output, &error), BBK_EINVAL);
  EXPECT_EQ(Write(output, kNew, &error), BBK_EINVAL);
  bbk_output_close(output);
  // Neither refused write left a byte in the committed file.
  EXPECT_TRUE(ReadFileBytes(dir.File("once.txt")).empty());
}

}  // namespace
