// The merging writers against a failing disk: every file operation of a
// call into an existing file is made to fail in turn, then the disk is made
// full at every stage. A call that fails reports false with its log line,
// leaves no temporary file, and leaves the file byte for byte as the last
// complete rewrite left it; a call that succeeds leaves the complete file.
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/platform/file_faults.h"
#include "tests/test_util.h"
#include "tests/writing/scoped_faults.h"
#include "tests/writing/small_files.h"

namespace bbkconv_test {
namespace {

using bbkconv::FileFaultPlan;
using bbkconv::FileOperation;
using Bytes = std::vector<uint8_t>;

constexpr char kFileName[] = "day.bbk";

// One merging call into an existing file: make_existing writes the file the
// call finds, merge is the call.
struct MergingWrite {
  const char* name;
  std::function<bool(const std::string&)> make_existing;
  std::function<bool(const std::string&)> merge;
  // The last line of a call that succeeded (null: none is logged) and of one
  // that failed, each followed by the path.
  const char* ok_line = "WriteJsonFile OK ";
  const char* failed_line = "WriteJsonFile failed! ";
};

bool AddPeopleFromJson(const std::string& path) {
  static const char kJson[] =
      R"({"pinfo": [{"pid": "P7", "lgt": "2016-03-05 08:00:00", "lot": "2016-03-05 17:00:00"}]})";
  return SaveJsonBuffToBsonFileEx(reinterpret_cast<const uint8_t*>(kJson), 0, 0, 0, 0, 0,
                                  path.c_str(), 1);
}

const MergingWrite kMergingWrites[] = {
    {"_Ex replaces the status stream",
     [](const std::string& p) { return WriteBusFile(p, 2, false); },
     [](const std::string& p) { return WriteBusFile(p, 6, false); }},
    {"_Ex replaces the status stream and appends people",
     [](const std::string& p) { return WriteBusFile(p, 2, false); },
     [](const std::string& p) { return WriteBusFile(p, 6, true); }},
    {"_BWC replaces the status stream, its people stream kept",
     [](const std::string& p) { return WriteBusWithCameraFile(p, 2); },
     [](const std::string& p) { return WriteBusWithCameraFile(p, 5); }},
    {"camera writer appends a camera to a bus file",
     [](const std::string& p) { return WriteBusFile(p, 2, true); },
     [](const std::string& p) { return WriteCameraFile(p, "CAM-1", 3); }},
    {"camera writer replaces its camera's stream",
     [](const std::string& p) {
       return WriteCameraFile(p, "CAM-1", 1) && WriteCameraFile(p, "CAM-2", 1);
     },
     [](const std::string& p) { return WriteCameraFile(p, "CAM-1", 4); }},
    {"personnel JSON saved into a status file",
     [](const std::string& p) { return WriteStatusFile(p, 3); }, &AddPeopleFromJson, nullptr,
     "SaveBsonFile add stream failed! "},
};

// The number of bytes in which two files differ, a length difference
// counted as that many bytes.
size_t BytesLost(const Bytes& expected, const Bytes& actual) {
  size_t lost = expected.size() > actual.size() ? expected.size() - actual.size()
                                                : actual.size() - expected.size();
  for (size_t i = 0; i < std::min(expected.size(), actual.size()); ++i) {
    if (expected[i] != actual[i]) ++lost;
  }
  return lost;
}

// What one merging call does on a healthy disk.
struct Reference {
  Bytes old_file;
  Bytes merged;
  // The file after each complete rewrite of the call: after the first
  // rename, after the second.
  std::vector<Bytes> after_rewrite;
  std::vector<FileOperation> operations;
  int64_t bytes_written = 0;
};

class WriteFaultsTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.File(kFileName); }

  Reference Prepare(const MergingWrite& write) {
    Reference ref;
    LogCapture quiet;
    EXPECT_TRUE(write.make_existing(Path()));
    ref.old_file = ReadFileBytes(Path());
    FileFaultPlan plan;
    plan.free_bytes = INT64_MAX;
    {
      ScopedFaults faults(&plan);
      EXPECT_TRUE(write.merge(Path()));
    }
    ref.bytes_written = INT64_MAX - plan.free_bytes;
    ref.operations = plan.performed;
    ref.merged = ReadFileBytes(Path());
    EXPECT_NE(ref.merged, ref.old_file) << "the call must rewrite the file";
    // The state after each rewrite but the last: the call stopped right
    // after that rename, by failing the operation that follows it.
    for (size_t k = 0; k + 1 < ref.operations.size(); ++k) {
      if (ref.operations[k] != FileOperation::kRename) continue;
      WriteFileBytes(Path(), ref.old_file);
      FileFaultPlan stop_after;
      stop_after.fail_at = static_cast<int64_t>(k + 1);
      {
        ScopedFaults faults(&stop_after);
        write.merge(Path());
      }
      ref.after_rewrite.push_back(ReadFileBytes(Path()));
    }
    ref.after_rewrite.push_back(ref.merged);
    return ref;
  }

  // The file that a call failing at operation index must leave: what the
  // last rename before index put in place.
  static const Bytes& ExpectedAfterFailure(const Reference& ref, int64_t index) {
    const Bytes* expected = &ref.old_file;
    size_t renames = 0;
    for (int64_t k = 0; k < index && k < static_cast<int64_t>(ref.operations.size()); ++k) {
      if (ref.operations[k] == FileOperation::kRename) expected = &ref.after_rewrite[renames++];
    }
    return *expected;
  }

  // Runs the call under plan on a fresh copy of the old file and checks the
  // outcome; returns the bytes lost.
  size_t RunFaulty(const MergingWrite& write, const Reference& ref, FileFaultPlan* plan,
                   const Bytes& expected_on_failure, bool* failed) {
    return RunFaultyAmong(write, ref, plan, {&expected_on_failure}, failed);
  }

  // As RunFaulty, where a failed call may leave any of the given files.
  size_t RunFaultyAmong(const MergingWrite& write, const Reference& ref, FileFaultPlan* plan,
                        const std::vector<const Bytes*>& allowed_on_failure, bool* failed) {
    WriteFileBytes(Path(), ref.old_file);
    LogCapture log;
    bool result = false;
    {
      ScopedFaults faults(plan);
      result = write.merge(Path());
    }
    *failed = !result;
    const Bytes now = ReadFileBytes(Path());
    EXPECT_EQ(DirectoryNames(dir_.path()), std::vector<std::string>{kFileName})
        << "a temporary was left";
    const std::string last = log.lines().empty() ? std::string() : log.lines().back();
    if (result) {
      if (write.ok_line != nullptr) {
        EXPECT_EQ(last, LogCapture::Line(write.ok_line + Path()));
      }
      EXPECT_EQ(now, ref.merged) << "success must leave the complete file";
      return BytesLost(ref.merged, now);
    }
    EXPECT_EQ(last, LogCapture::Line(write.failed_line + Path()));
    size_t lost = SIZE_MAX;
    for (const Bytes* allowed : allowed_on_failure) lost = std::min(lost, BytesLost(*allowed, now));
    EXPECT_EQ(lost, 0u) << "a failed rewrite must leave the former bytes";
    return lost;
  }

  ScratchDir dir_;
};

// The existence test opens the file, measures it (two seeks) and closes it.
constexpr size_t kExistenceTestOperations = 4;

// A failure the call may survive, and then with the complete file: in the
// existence test (the file is then taken to have content), or a seek or a
// close of a file into which nothing was written (a length asked again, a
// file only read).
bool CostsNothing(const Reference& ref, size_t index) {
  if (index < kExistenceTestOperations) return true;
  const FileOperation op = ref.operations[index];
  if (op != FileOperation::kSeek && op != FileOperation::kClose) return false;
  for (size_t k = index; k-- > 0;) {
    if (ref.operations[k] == FileOperation::kWrite) return false;
    if (ref.operations[k] == FileOperation::kOpen) return true;
  }
  return false;
}

TEST_F(WriteFaultsTest, EveryFailingOperationLeavesTheFormerFile) {
  for (const MergingWrite& write : kMergingWrites) {
    SCOPED_TRACE(write.name);
    const Reference ref = Prepare(write);
    ASSERT_FALSE(ref.operations.empty());
    size_t failures = 0;
    size_t lost = 0;
    for (size_t k = 0; k < ref.operations.size(); ++k) {
      SCOPED_TRACE(std::string("failing operation ") + std::to_string(k) + " (" +
                   bbkconv::FileOperationName(ref.operations[k]) + ")");
      FileFaultPlan plan;
      plan.fail_at = static_cast<int64_t>(k);
      plan.error = ref.operations[k] == FileOperation::kWrite ? ENOSPC : EIO;
      bool failed = false;
      lost += RunFaulty(write, ref, &plan, ExpectedAfterFailure(ref, plan.fail_at), &failed);
      EXPECT_EQ(plan.failures, 1);
      if (!failed) {
        EXPECT_TRUE(CostsNothing(ref, k)) << "the call hid a failure that matters";
      }
      failures += failed ? 1 : 0;
    }
    EXPECT_EQ(lost, 0u);
    std::printf(
        "[ faults   ] %s: %zu operations, %zu failures injected, %zu calls failed, "
        "%zu bytes lost\n",
        write.name, ref.operations.size(), ref.operations.size(), failures, lost);
  }
}

TEST_F(WriteFaultsTest, FullDiskAtEveryStageLeavesTheFormerFile) {
  for (const MergingWrite& write : kMergingWrites) {
    SCOPED_TRACE(write.name);
    const Reference ref = Prepare(write);
    // Room for nothing, for part of the header area, for every byte but
    // the last, and for each step of 37 bytes between.
    std::vector<int64_t> room{0, 1, 479, 480, 481, ref.bytes_written - 1};
    for (int64_t b = 37; b < ref.bytes_written; b += 37) room.push_back(b);
    size_t lost = 0;
    for (int64_t free_bytes : room) {
      SCOPED_TRACE("free bytes " + std::to_string(free_bytes));
      FileFaultPlan plan;
      plan.free_bytes = free_bytes;
      bool failed = false;
      // The disk fills while one of the rewrites writes; what an earlier
      // one renamed into place stays.
      std::vector<const Bytes*> allowed{&ref.old_file};
      for (size_t r = 0; r + 1 < ref.after_rewrite.size(); ++r) {
        allowed.push_back(&ref.after_rewrite[r]);
      }
      lost += RunFaultyAmong(write, ref, &plan, allowed, &failed);
      EXPECT_TRUE(failed);
    }
    EXPECT_EQ(lost, 0u);
    std::printf("[ faults   ] %s: disk full after %zu stages of up to %lld bytes, %zu bytes lost\n",
                write.name, room.size(), static_cast<long long>(ref.bytes_written), lost);
  }
}

// A new file receives its SV stream by a merge after the main stream was
// written: whatever fails, the call never reports a file that is not the
// complete one.
TEST_F(WriteFaultsTest, NewFileIsCompleteWhenReportedWritten) {
  {
    LogCapture quiet;
    ASSERT_TRUE(WriteBusFile(Path(), 3, true));
  }
  const Bytes complete = ReadFileBytes(Path());
  std::filesystem::remove(Path());
  FileFaultPlan counting;
  {
    LogCapture quiet;
    ScopedFaults faults(&counting);
    ASSERT_TRUE(WriteBusFile(Path(), 3, true));
  }
  for (size_t k = 0; k < counting.performed.size(); ++k) {
    SCOPED_TRACE(std::string("failing operation ") + std::to_string(k) + " (" +
                 bbkconv::FileOperationName(counting.performed[k]) + ")");
    std::filesystem::remove(Path());
    FileFaultPlan plan;
    plan.fail_at = static_cast<int64_t>(k);
    LogCapture log;
    bool result = false;
    {
      ScopedFaults faults(&plan);
      result = WriteBusFile(Path(), 3, true);
    }
    if (result) {
      EXPECT_EQ(ReadFileBytes(Path()), complete);
    } else {
      // Opening the new output fails before anything is stored.
      const std::string line = k == 0 ? "Open file failed!" : "WriteJsonFile failed! ";
      EXPECT_EQ(log.lines().back(), LogCapture::Line(line + Path()));
    }
    EXPECT_LE(DirectoryNames(dir_.path()).size(), 1u) << "a temporary was left";
  }
}

struct ReadOnlyCase {
  const char* name;
  mode_t file_mode;
  mode_t dir_mode;
  bool written;
};

// A read-only file is never replaced. A writable file in a read-only
// directory, where nothing can be written beside it, is rewritten in place.
TEST_F(WriteFaultsTest, ReadOnlyFileIsRefusedAndReadOnlyDirectoryWrittenInPlace) {
  const ReadOnlyCase kCases[] = {
      {"read-only file", 0444, 0777, false},
      {"read-only directory", 0666, 0555, true},
  };
  for (const ReadOnlyCase& c : kCases) {
    for (const MergingWrite& write : kMergingWrites) {
      SCOPED_TRACE(std::string(c.name) + ": " + write.name);
      chmod(dir_.path().c_str(), 0700);
      std::filesystem::remove(Path());
      Bytes merged;
      {
        LogCapture quiet;
        ASSERT_TRUE(write.make_existing(Path()));
        ASSERT_TRUE(write.merge(Path()));
        merged = ReadFileBytes(Path());
        std::filesystem::remove(Path());
        ASSERT_TRUE(write.make_existing(Path()));
      }
      const Bytes old_file = ReadFileBytes(Path());
      ASSERT_EQ(chmod(Path().c_str(), c.file_mode), 0);
      ASSERT_EQ(chmod(dir_.path().c_str(), c.dir_mode), 0);
      const std::string path = Path();
      const int code = RunUnprivileged([&] {
        LogCapture log;
        const bool result = write.merge(path);
        const char* line = c.written ? write.ok_line : write.failed_line;
        return result == c.written &&
               (line == nullptr ||
                (!log.lines().empty() && log.lines().back() == LogCapture::Line(line + path)));
      });
      chmod(dir_.path().c_str(), 0700);
      if (code == kCannotDropPrivileges) GTEST_SKIP() << "cannot drop privileges";
      EXPECT_EQ(code, 0) << "the call must give its result with its log line";
      EXPECT_EQ(ReadFileBytes(Path()), c.written ? merged : old_file);
      EXPECT_EQ(DirectoryNames(dir_.path()), std::vector<std::string>{kFileName});
    }
  }
}

}  // namespace
}  // namespace bbkconv_test
