/*
 * Runs File and FileReplacement under a fault plan and checks both the plan's bookkeeping and what
 * is left on disk. The fixture installs its own plan before each test and removes it afterwards,
 * so the pointer never outlives the plan. The expected list of eight operations in the first test
 * is also what the second test steps through, failing one at a time.
 */
#include "tests/platform/file_faults.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/file_replacement.h"
#include "tests/test_util.h"

namespace bbkconv_test {
namespace {

using bbkconv::File;
using bbkconv::FileFaultPlan;
using bbkconv::FileOperation;

class FileFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override { bbkconv::SetFileFaultPlan(&plan_); }
  void TearDown() override { bbkconv::SetFileFaultPlan(nullptr); }

  FileFaultPlan plan_;
  ScratchDir dir_;
};

// Writing a two-byte file through a replacement: every operation in order.
bool ReplaceWithTwoBytes(const std::string& path) {
  // Any failing step gives false, and a failure before Commit returns without calling it.
  bbkconv::FileReplacement replacement;
  if (!replacement.Create(path.c_str())) return false;
  const uint8_t bytes[] = {7, 8};
  return replacement.file()->WriteAll(bytes, sizeof(bytes)) == sizeof(bytes) &&
         replacement.Commit();
}

TEST_F(FileFaultsTest, CountsEveryOperationInOrder) {
  WriteFileBytes(dir_.File("f"), {1});
  ASSERT_TRUE(ReplaceWithTwoBytes(dir_.File("f")));
  const std::vector<FileOperation> expected{
      FileOperation::kOpen, FileOperation::kOpen,  FileOperation::kWrite,   FileOperation::kFlush,
      FileOperation::kSync, FileOperation::kClose, FileOperation::kSetMode, FileOperation::kRename};
  EXPECT_EQ(plan_.performed, expected);
  EXPECT_EQ(plan_.failures, 0);
  EXPECT_EQ(ReadFileBytes(dir_.File("f")), (std::vector<uint8_t>{7, 8}));
}

TEST_F(FileFaultsTest, TheChosenOperationFailsAndTheFileStays) {
  for (int64_t k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    WriteFileBytes(dir_.File("f"), {1});
    // Assigning in place keeps the installed pointer valid and empties the record, so k again
    // counts from the replacement's first operation. The bound of 8 must follow the length of the
    // expected list above.
    plan_ = FileFaultPlan();
    plan_.fail_at = k;
    EXPECT_FALSE(ReplaceWithTwoBytes(dir_.File("f")));
    EXPECT_EQ(plan_.failures, 1);
    EXPECT_EQ(ReadFileBytes(dir_.File("f")), (std::vector<uint8_t>{1}));
  }
}

TEST_F(FileFaultsTest, FullDiskStoresWhatFits) {
  File file;
  ASSERT_TRUE(file.OpenTruncated(dir_.File("f").c_str()));
  plan_.free_bytes = 3;
  const uint8_t bytes[] = {1, 2, 3, 4, 5};
  errno = 0;
  // Three of the five bytes fit, which uses up the limit, so the next write stores nothing. Each
  // of the two short writes counts as a failure.
  EXPECT_EQ(file.WriteAll(bytes, sizeof(bytes)), 3u);
  EXPECT_EQ(errno, ENOSPC);
  EXPECT_EQ(file.WriteAll(bytes, 1), 0u);
  EXPECT_EQ(plan_.failures, 2);
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(ReadFileBytes(dir_.File("f")), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(FileFaultsTest, FailingCloseStillReleasesTheFile) {
  File file;
  ASSERT_TRUE(file.OpenTruncated(dir_.File("f").c_str()));
  // The operations so far have indexes 0 to size - 1, so this picks the next one to run, the
  // close.
  plan_.fail_at = static_cast<int64_t>(plan_.performed.size());
  EXPECT_FALSE(file.Close());
  EXPECT_FALSE(file.is_open());
  // The file was released despite the error, so closing it again succeeds.
  EXPECT_TRUE(file.Close());
}

}  // namespace
}  // namespace bbkconv_test
