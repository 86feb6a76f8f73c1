// Every export that writes a whole file, against a full disk, a device that
// takes nothing, a read-only directory, stale temporaries, a kill at any
// moment and other writers of the same file: a failed call says why in its
// line and leaves no new file and the former one byte for byte; a call that
// succeeds leaves the complete file with the former file's mode and owner,
// and never a temporary.
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/file_faults.h"
#include "tests/test_util.h"
#include "tests/writing/record_samples.h"
#include "tests/writing/scoped_faults.h"
#include "tests/writing/small_files.h"

namespace bbkconv_test {
namespace {

using bbkconv::FileFaultPlan;
using Bytes = std::vector<uint8_t>;

constexpr char kFileName[] = "day.bbk";
constexpr char kDiskFull[] = "28";  // ENOSPC, as the save exports show it

bool AddPeople(const std::string& path) {
  static const char kJson[] = R"({"pinfo": [{"pid": "P8", "lgt": "2016-03-05 08:00:00"}]})";
  return SaveJsonBuffToBsonFileEx(reinterpret_cast<const uint8_t*>(kJson), 0, 0, 0, 0, 0,
                                  path.c_str(), 1);
}

// The file every call finds when it writes over an existing one: a version
// 1.0.2 file with status, people and a camera stream of 4 records.
bool WriteSeed(const std::string& path) {
  return WriteBusFile(path, 2, true) && WriteCameraFile(path, "CAM-1", 4);
}

struct Writer {
  const char* name;
  std::function<bool(const std::string&)> write;
  // The last line of a failed call, given the path.
  std::function<std::string(const std::string&)> failed_line;
  bool creates = true;   // false: the call needs an existing file
  bool rewrites = true;  // false: the call finds nothing to change in the seed
};

std::string WriteFailed(const std::string& path) { return "WriteJsonFile failed! " + path; }

std::vector<Writer> Writers() {
  return {
      {"ConvertBBKStructToBsonFile", [](const std::string& p) { return WriteStatusFile(p, 3); },
       &WriteFailed},
      {"ConvertBBKStructToBsonFileEx",
       [](const std::string& p) {
         const std::vector<StatusRecord> status = StatusRun(3);
         std::vector<PinfoRecord> people{Login()};
         return ConvertBBKStructToBsonFileEx("T", nullptr, &status, p.c_str(), &people);
       },
       &WriteFailed},
      {"ConvertBBKStructToBsonFileEx1",
       [](const std::string& p) {
         const HeaderInfo info = TerminalInfo("");
         const std::vector<StatusRecord> status = StatusRun(3);
         std::vector<PinfoRecord> people{Login()};
         return ConvertBBKStructToBsonFileEx1(&info, nullptr, status.data(), 3, people.data(), 1,
                                              p.c_str());
       },
       &WriteFailed},
      {"ConvertBBKStructToBsonFileEx2",
       [](const std::string& p) {
         const HeaderInfo info = TerminalInfo("");
         const std::vector<StatusRecord> status = StatusRun(3);
         const AlarmRecord alarm = Alarm(2);
         return ConvertBBKStructToBsonFileEx2(&info, nullptr, status.data(), 3, nullptr, 0,
                                              p.c_str(), 1, &alarm);
       },
       &WriteFailed},
      {"ConvertBBKStructToBsonFile_BWC",
       [](const std::string& p) { return WriteBusWithCameraFile(p, 5); }, &WriteFailed},
      {"ConvertBBKStructToBsonFile_Ex",
       [](const std::string& p) { return WriteBusFile(p, 6, true); }, &WriteFailed},
      {"ConvertBWCStructToBsonFile",
       [](const std::string& p) { return WriteCameraFile(p, "CAM-1", 7); }, &WriteFailed},
      {"ConvertBWCStructToBsonFile, stream not larger",
       [](const std::string& p) { return WriteCameraFile(p, "CAM-1", 1); }, &WriteFailed, true,
       false},
      {"SaveJsonFileBuffToBsonFile",
       [](const std::string& p) {
         const Bytes image(3000, 0x5A);
         return SaveJsonFileBuffToBsonFile(image.data(), static_cast<int32_t>(image.size()),
                                           p.c_str());
       },
       [](const std::string&) {
         return std::string("Write save file failed, err = ") + kDiskFull;
       }},
      {"SaveJsonBuffToBsonFile",
       [](const std::string& p) {
         const Bytes stream = Gzip(Bytes(2000, 0x11));
         return SaveJsonBuffToBsonFile(stream.data(), static_cast<int32_t>(stream.size()), "T",
                                       nullptr, 2000, 1, p.c_str());
       },
       [](const std::string&) {
         return std::string("SaveBsonFile write file failed! err = ") + kDiskFull;
       }},
      {"SaveJsonBuffToBsonFileEx", &AddPeople,
       [](const std::string& p) { return "SaveBsonFile add stream failed! " + p; }, false},
  };
}

std::string LastLine(const LogCapture& log) {
  return log.lines().empty() ? std::string("<no line>") : log.lines().back();
}

class WholeFileWritesTest : public ::testing::Test {
 protected:
  std::string Path() const { return dir_.File(kFileName); }
  std::vector<std::string> Names() const { return DirectoryNames(dir_.path()); }

  // Writes the seed at the path and returns its bytes.
  Bytes Seed() {
    std::filesystem::remove(Path());
    LogCapture quiet;
    EXPECT_TRUE(WriteSeed(Path()));
    return ReadFileBytes(Path());
  }

  // The bytes a call stores on a healthy disk, over the seed or as a new
  // file, and how many it writes for them.
  Bytes Written(const Writer& writer, bool over_seed, int64_t* bytes_written) {
    if (over_seed) {
      Seed();
    } else {
      std::filesystem::remove(Path());
    }
    FileFaultPlan plan;
    plan.free_bytes = INT64_MAX;
    {
      LogCapture quiet;
      ScopedFaults faults(&plan);
      EXPECT_TRUE(writer.write(Path()));
    }
    *bytes_written = INT64_MAX - plan.free_bytes;
    return ReadFileBytes(Path());
  }
  Bytes WrittenOverSeed(const Writer& writer) {
    int64_t ignored = 0;
    return Written(writer, true, &ignored);
  }

  ScratchDir dir_;
};

TEST_F(WholeFileWritesTest, FullDiskKeepsTheFormerFileAndLeavesNoNewOne) {
  for (const Writer& writer : Writers()) {
    if (!writer.rewrites) continue;
    SCOPED_TRACE(writer.name);
    for (const bool existing : {true, false}) {
      if (!existing && !writer.creates) continue;
      int64_t bytes_written = 0;
      Written(writer, existing, &bytes_written);
      ASSERT_GT(bytes_written, 2);
      for (const int64_t free_bytes : {int64_t{0}, bytes_written / 2, bytes_written - 1}) {
        SCOPED_TRACE(std::string(existing ? "existing" : "new") + " file, free bytes " +
                     std::to_string(free_bytes));
        const Bytes before = existing ? Seed() : Bytes();
        if (!existing) std::filesystem::remove(Path());
        FileFaultPlan plan;
        plan.free_bytes = free_bytes;
        LogCapture log;
        bool result = true;
        {
          ScopedFaults faults(&plan);
          result = writer.write(Path());
        }
        EXPECT_FALSE(result);
        EXPECT_EQ(LastLine(log), LogCapture::Line(writer.failed_line(Path())));
        if (existing) {
          EXPECT_EQ(ReadFileBytes(Path()), before);
          EXPECT_EQ(Names(), std::vector<std::string>{kFileName});
        } else {
          EXPECT_TRUE(Names().empty()) << "a partial file or a temporary was left";
        }
      }
    }
  }
}

TEST_F(WholeFileWritesTest, DeviceThatTakesNothingFailsWithALine) {
  const std::string full = "/dev/full";
  struct stat before;
  if (stat(full.c_str(), &before) != 0 || !S_ISCHR(before.st_mode)) GTEST_SKIP() << "no /dev/full";
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    LogCapture log;
    EXPECT_FALSE(writer.write(full));
    EXPECT_EQ(LastLine(log), LogCapture::Line(writer.failed_line(full)));
    struct stat after;
    ASSERT_EQ(stat(full.c_str(), &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode) && after.st_rdev == before.st_rdev)
        << "the device was replaced";
  }
}

TEST_F(WholeFileWritesTest, ReplacementKeepsModeAndOwner) {
  const bool privileged = geteuid() == 0;
  constexpr uid_t kOtherId = 65534;
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    Seed();
    ASSERT_EQ(chmod(Path().c_str(), 0640), 0);
    if (privileged) {
      ASSERT_EQ(chown(Path().c_str(), kOtherId, kOtherId), 0);
    }
    {
      LogCapture quiet;
      ASSERT_TRUE(writer.write(Path()));
    }
    struct stat status;
    ASSERT_EQ(stat(Path().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    if (privileged) {
      EXPECT_EQ(status.st_uid, kOtherId);
      EXPECT_EQ(status.st_gid, kOtherId);
    }
    EXPECT_EQ(Names(), std::vector<std::string>{kFileName});
  }
}

TEST_F(WholeFileWritesTest, SymbolicLinkTargetReplacesTheFileItNames) {
  const std::string real = dir_.File("real.bbk");
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    const Bytes expected = WrittenOverSeed(writer);
    std::filesystem::remove(Path());
    {
      LogCapture quiet;
      ASSERT_TRUE(WriteSeed(real));
    }
    std::filesystem::create_symlink("real.bbk", Path());
    {
      LogCapture quiet;
      ASSERT_TRUE(writer.write(Path()));
    }
    EXPECT_TRUE(std::filesystem::is_symlink(Path()));
    EXPECT_EQ(ReadFileBytes(real), expected);
    EXPECT_EQ(Names(), (std::vector<std::string>{kFileName, "real.bbk"}));
    std::filesystem::remove(Path());
    std::filesystem::remove(real);
  }
}

// Nothing can be made beside a file in a read-only directory: the file is
// written in place, and left as it was by a call that keeps it.
TEST_F(WholeFileWritesTest, ReadOnlyDirectoryIsWrittenInPlace) {
  for (const Writer& writer : Writers()) {
    SCOPED_TRACE(writer.name);
    const Bytes expected = WrittenOverSeed(writer);
    Seed();
    ASSERT_EQ(chmod(Path().c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir_.path().c_str(), 0555), 0);
    const std::string path = Path();
    const int code = RunUnprivileged([&] {
      LogCapture quiet;
      return writer.write(path);
    });
    chmod(dir_.path().c_str(), 0700);
    if (code == kCannotDropPrivileges) GTEST_SKIP() << "cannot drop privileges";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFileBytes(Path()), expected);
    EXPECT_EQ(Names(), std::vector<std::string>{kFileName});
  }
}

// The pid of a process that has ended and been reaped.
pid_t EndedProcess() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  int status = 0;
  waitpid(child, &status, 0);
  return child;
}

std::string TemporaryOf(pid_t pid) {
  return std::string(".") + kFileName + ".bbkconv-tmp-" + std::to_string(pid) + "-0";
}

// A write that a kill ended can leave a named temporary; the next
// replacement of the same file removes it, and never one of a process that
// still runs. Without unnamed files every replacement uses a named one.
TEST_F(WholeFileWritesTest, StaleTemporariesAreRemovedByTheNextWrite) {
  const std::string stale = TemporaryOf(EndedProcess());
  const std::string running = TemporaryOf(1);
  for (const bool unnamed : {false, true}) {
    SCOPED_TRACE(unnamed ? "unnamed temporaries" : "named temporaries");
    for (const Writer& writer : Writers()) {
      if (!writer.rewrites) continue;
      SCOPED_TRACE(writer.name);
      const Bytes expected = WrittenOverSeed(writer);
      Seed();
      WriteFileBytes(dir_.File(stale), {1});
      WriteFileBytes(dir_.File(running), {2});
      FileFaultPlan plan;
      plan.unnamed_temporaries = unnamed;
      {
        LogCapture quiet;
        ScopedFaults faults(&plan);
        ASSERT_TRUE(writer.write(Path()));
      }
      EXPECT_EQ(ReadFileBytes(Path()), expected);
      EXPECT_EQ(Names(), (std::vector<std::string>{running, kFileName}));
      std::filesystem::remove(dir_.File(running));
    }
  }
}

// Two images a writer alternates between, each a whole file.
struct Versions {
  std::vector<Bytes> images;
  bool Holds(const Bytes& bytes) const {
    return std::find(images.begin(), images.end(), bytes) != images.end();
  }
};

// The file reads whole with the library: its status stream decodes.
bool ReadsWhole(const std::string& path) {
  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms;
  std::vector<ObdRecord> obd;
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  int32_t progress = 0;
  const uint8_t never_stop = 0;
  return ConvertJsonFileToBBkStruct(path, &status, &progress, &never_stop, &info, &alarms, &obd,
                                    nullptr, nullptr) &&
         !status.empty();
}

struct KilledWrite {
  const char* name;
  std::function<bool(const std::string&)> start;  // writes the first version
  // Writes the version after step i, if there is one.
  std::function<bool(const std::string&, int)> step;
  int steps;  // the steps after which every version has been seen
};

// A child rewrites the file in a loop and is killed at a random moment,
// again and again: the file is always one of the whole versions, and what a
// kill leaves beside it is only a named temporary of the killed writer (in
// the instant between its link and its rename), which the next write
// removes.
TEST_F(WholeFileWritesTest, KilledWriterLeavesTheOldOrTheNewFile) {
  const KilledWrite kWrites[] = {
      {"status file replaced", [](const std::string& p) { return WriteStatusFile(p, 40); },
       [](const std::string& p, int i) { return WriteStatusFile(p, i % 2 == 0 ? 3 : 40); }, 2},
      {"personnel streams added", [](const std::string& p) { return WriteBusFile(p, 2, true); },
       [](const std::string& p, int) { return AddPeople(p); }, 18},
  };
  constexpr int kKills = 30;
  constexpr int kChildSteps = 1000;
  std::mt19937 random(20240521);
  std::uniform_int_distribution<int> delay_us(0, 2000);
  for (const KilledWrite& write : kWrites) {
    SCOPED_TRACE(write.name);
    Versions versions;
    {
      LogCapture quiet;
      std::filesystem::remove(Path());
      ASSERT_TRUE(write.start(Path()));
      versions.images.push_back(ReadFileBytes(Path()));
      for (int i = 0; i < write.steps; ++i) {
        ASSERT_TRUE(write.step(Path(), i));
        versions.images.push_back(ReadFileBytes(Path()));
      }
    }
    std::vector<std::string> killed_writers_temporaries;
    std::set<std::string> seen;
    for (int kill_number = 0; kill_number < kKills; ++kill_number) {
      WriteFileBytes(Path(), versions.images.front());
      std::fflush(nullptr);
      const pid_t child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        for (int i = 0; i < kChildSteps; ++i) write.step(Path(), i);
        _exit(0);
      }
      usleep(static_cast<useconds_t>(delay_us(random)));
      kill(child, SIGKILL);
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(versions.Holds(ReadFileBytes(Path())))
          << "kill " << kill_number << ": no whole version";
      EXPECT_TRUE(ReadsWhole(Path()));
      killed_writers_temporaries.push_back(TemporaryOf(child));
      for (const std::string& name : Names()) {
        if (name == kFileName) continue;
        EXPECT_NE(
            std::find(killed_writers_temporaries.begin(), killed_writers_temporaries.end(), name),
            killed_writers_temporaries.end())
            << name << " is no temporary of a killed writer";
        seen.insert(name);
      }
    }
    WriteFileBytes(Path(), versions.images.front());
    {
      LogCapture quiet;
      ASSERT_TRUE(write.step(Path(), 0));
    }
    EXPECT_EQ(Names(), std::vector<std::string>{kFileName});
    std::printf("[ killed   ] %s: %d kills, %zu temporaries left, removed by the next write\n",
                write.name, kKills, seen.size());
  }
}

// Threads replace one file at once, each with its own image: every
// replacement is whole, the file ends as one of them, and nothing is left.
TEST_F(WholeFileWritesTest, ConcurrentReplacementsOfOneFileStayWhole) {
  constexpr int kThreads = 6;
  constexpr int kRounds = 40;
  std::vector<Bytes> images;
  for (int t = 0; t < kThreads; ++t) {
    images.push_back(Bytes(1000 + 500 * static_cast<size_t>(t), static_cast<uint8_t>(t + 1)));
  }
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  const std::string path = Path();
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        const Bytes& image = images[static_cast<size_t>(t)];
        if (!SaveJsonFileBuffToBsonFile(image.data(), static_cast<int32_t>(image.size()),
                                        path.c_str())) {
          ++failures[static_cast<size_t>(t)];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
  const Bytes now = ReadFileBytes(path);
  EXPECT_NE(std::find(images.begin(), images.end(), now), images.end());
  EXPECT_EQ(Names(), std::vector<std::string>{kFileName});
}

}  // namespace
}  // namespace bbkconv_test
