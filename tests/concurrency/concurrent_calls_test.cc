// Many threads calling the library at once, as a fleet server does: every
// call must give exactly the result it gives when it runs alone, and a file
// whose stream is being replaced reads as one whole version of it.
#include <bbkconv/bbkconv.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/concurrency/call_digest.h"
#include "tests/concurrency/sample_day.h"
#include "tests/test_util.h"

namespace bbkconv_test {
namespace {

// In the replacement test one of these is the writer, the test's own thread, and the other seven
// read. The first test runs its HandlerSwapper thread on top of the eight.
constexpr int kThreads = 8;

// Two sinks for the library's lines, swapped while the calls run.
std::atomic<long> g_lines_to_first{0};
// Both counters are atomic because the handler may be entered from several threads at once. Which
// of the two gets a line depends on the moment of the swap, so the checks use only their sum.
std::atomic<long> g_lines_to_second{0};
void CountInFirst(const char*) { ++g_lines_to_first; }
void CountInSecond(const char*) { ++g_lines_to_second; }

// Swaps the debug-output handler back and forth while it lives.
class HandlerSwapper {
 public:
  // The thread starts inside the initializer list and reads done_ at once, so done_ has to be
  // initialized before it.
  HandlerSwapper()
      : thread_([this] {
          while (!done_.load()) {
            SetDebugOutputHandler(&CountInFirst);
            SetDebugOutputHandler(&CountInSecond);
          }
        }) {}
  ~HandlerSwapper() {
    // The flag ends the loop and join waits for the last swap. The handler is set after that,
    // because a swap still running could overwrite it; from here on CountInFirst is the one
    // installed.
    done_ = true;
    thread_.join();
    SetDebugOutputHandler(&CountInFirst);
  }

 private:
  // Members are initialized in the order of their declaration, so done_ must stay above thread_.
  std::atomic<bool> done_{false};
  std::thread thread_;
};

// One call and what it gave when it ran alone.
struct Call {
  // Leaves expected empty; Expect fills it before any thread compares against it.
  Call(std::string call_name, std::function<std::string(int thread)> call_run)
      : name(std::move(call_name)), run(std::move(call_run)) {}
  std::string name;
  // The argument is 0 for the run alone and 1 to 8 for the concurrent ones. Only the writer calls
  // use it, to choose their output path.
  std::function<std::string(int thread)> run;  // the result digest
  std::string expected;
};

class ConcurrentCalls : public ::testing::Test {
 protected:
  void TearDown() override { SetDebugOutputHandler(nullptr); }

  void SetUp() override {
    SetDebugOutputHandler(&CountInFirst);
    day_ = SampleDay();
    full_path_ = dir_.File("full.bbk");
    camera_path_ = dir_.File("camera.bbk");
    ASSERT_TRUE(day_.WriteFull(full_path_));
    ASSERT_TRUE(day_.WriteCamera(camera_path_));
    full_image_ = ReadFileBytes(full_path_);
    camera_image_ = ReadFileBytes(camera_path_);
    // Decodes the first stream of each file for the calls that take decoded bytes. The checks
    // below stop the test when there is nothing to decode, since calls on empty input would
    // compare nothing useful.
    full_stream_ = Gunzip(FirstStreamMember(full_image_));
    camera_stream_ = Gunzip(FirstStreamMember(camera_image_));
    ASSERT_FALSE(full_stream_.empty());
    ASSERT_FALSE(camera_stream_.empty());
  }

  // The output path of writer `name` on thread `thread`.
  std::string OutputPath(const std::string& name, int thread) const {
    // Keeping name and thread in the path means that no two threads write the same file: writer
    // "SaveJsonBuffToBsonFile" on thread 3 gets "SaveJsonBuffToBsonFile-3.bbk".
    return dir_.File(name + "-" + std::to_string(thread) + ".bbk");
  }

  std::vector<Call> ReadCalls();
  std::vector<Call> WriteCalls();

  // Each call's single-threaded result, twice, to be sure it is one result.
  static void Expect(std::vector<Call>* calls) {
    // ASSERT_EQ returns only from this function, so the caller has to look at HasFatalFailure
    // before it goes on. A writer call makes its file anew in both runs, so its bytes must be
    // reproducible too.
    for (Call& call : *calls) {
      call.expected = call.run(0);
      ASSERT_EQ(call.run(0), call.expected) << call.name << " gives one result";
    }
  }

  ScratchDir dir_;
  RecorderDay day_;
  std::string full_path_, camera_path_;
  std::vector<uint8_t> full_image_, camera_image_, full_stream_, camera_stream_;
};

// The lambdas capture the fixture and read its paths and buffers in place, so the calls must not
// outlive the test, and nothing may change those members while threads run. With eight range sets
// this gives 1 + 8 * 4 + 12 = 45 calls.
std::vector<Call> ConcurrentCalls::ReadCalls() {
  std::vector<Call> calls;
  const std::vector<std::vector<TimeRange>> range_sets = RangeSets();
  calls.push_back(
      {"ConvertJsonFileToBBkStruct", [this](int) { return ReadStatusFile(full_path_); }});
  for (size_t r = 0; r < range_sets.size(); ++r) {
    // Each call owns its ranges; the first set stands for "no ranges".
    const auto ranges = std::make_shared<const std::vector<TimeRange>>(range_sets[r]);
    // The lambda holds a copy of the shared_ptr, so the pointer it hands out stays valid after
    // range_sets is gone on return. The four calls of one set share that vector, which is const
    // and needs no lock.
    const auto given = [ranges, r] { return r == 0 ? nullptr : ranges.get(); };
    calls.push_back({"ConvertJsonFileToBBkStructEx ranges " + std::to_string(r),
                     [this, given](int) { return ReadStatusFileEx(full_path_, given()); }});
    calls.push_back({"ConvertJsonFileToBwcStruct ranges " + std::to_string(r),
                     [this, given](int) { return ReadCameraFile(camera_path_, given()); }});
    calls.push_back({"ConvertJsonFileBuffToBwcStruct ranges " + std::to_string(r),
                     [this, given](int) { return ReadCameraImage(camera_image_, given()); }});
    calls.push_back({"ConvertJsonBuffToBwcStruct ranges " + std::to_string(r),
                     [this, given](int) { return ReadCameraStream(camera_stream_, given()); }});
  }
  calls.push_back(
      {"ConvertJsonFileBuffToBBkStruct", [this](int) { return ReadStatusImage(full_image_); }});
  calls.push_back(
      {"ConvertJsonBuffToBBkStruct", [this](int) { return ReadStatusStream(full_stream_); }});
  calls.push_back(
      {"ConvertJsonFileBuffToALLBwc", [this](int) { return ReadAllCameras(camera_image_); }});
  calls.push_back({"ConvertJsonBuffToBlackBoxStruct",
                   [this](int) { return ReadPersonnelJson(day_.people_json); }});
  calls.push_back({"getBBKinfo morning", [this](int) {
                     return QueryPosition(full_path_, "", "2026-12-22 08:00:00",
                                          "2026-12-22 09:30:00");
                   }});
  calls.push_back({"getBBKinfo camera evening", [this](int) {
                     return QueryPosition(camera_path_, RecorderDay::kCameraId,
                                          "2026-12-22 18:00:00", "2026-12-22 19:00:00");
                   }});
  calls.push_back({"getSVBBKinfo", [this](int) { return QueryPersonnel(full_path_); }});
  calls.push_back({"getBwcEventList",
                   [this](int) { return QueryEvents(camera_path_, RecorderDay::kCameraId); }});
  calls.push_back({"getJsonFileBWCinfo", [this](int) { return QueryCameraIds(camera_path_); }});
  calls.push_back(
      {"getJsonFileBuffBWCinfo", [this](int) { return QueryCameraIdsOfImage(camera_image_); }});
  calls.push_back({"CBson walk", [this](int) { return WalkWithAccessor(full_stream_); }});
  // The same file is given twice, so one call reads it two times over while other threads read it
  // as well.
  calls.push_back({"MergeJsonFileExBBkStruct", [this](int) {
                     return MergeFiles({full_path_, full_path_}, RecorderDay::kRecorderId);
                   }});
  return calls;
}

std::vector<Call> ConcurrentCalls::WriteCalls() {
  std::vector<Call> calls;
  for (const DayWriter& writer : DayWriters()) {
    // The writer is captured by copy, because the vector that DayWriters returned is destroyed
    // when the loop ends.
    calls.push_back({writer.name, [this, writer](int thread) {
                       const std::string path = OutputPath(writer.name, thread);
                       // Some exports replace or add a stream when the file exists, so a file left
                       // from an earlier round could change the result. That there is no file yet
                       // the first time does no harm.
                       std::remove(path.c_str());
                       if (!writer.write(day_, full_image_, full_stream_, path))
                         return std::string();
                       return DigestOf(ReadFileBytes(path));
                     }});
  }
  return calls;
}

// Every thread runs every call several times, each thread in its own order,
// so that different calls overlap; the calls of one kind also overlap
// themselves.
TEST_F(ConcurrentCalls, EveryCallGivesItsSingleThreadedResult) {
  std::vector<Call> calls = ReadCalls();
  for (Call& call : WriteCalls()) calls.push_back(std::move(call));
  Expect(&calls);
  ASSERT_FALSE(HasFatalFailure());

  constexpr int kRounds = 3;
  std::vector<std::vector<std::string>> wrong(kThreads);
  // Taken after Expect, so that the lines of the runs alone don't satisfy the check at the end.
  const long lines_before = g_lines_to_first + g_lines_to_second;
  // Held by pointer so that reset can end the swapping before the counters are read, rather than
  // at the end of the test.
  std::unique_ptr<HandlerSwapper> swapper = std::make_unique<HandlerSwapper>();
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < calls.size(); ++i) {
          const Call& call = calls[(i * (t + 1) + t + round) % calls.size()];
          // Each thread appends to its own vector, so wrong needs no lock. Passing t + 1 keeps the
          // writers away from the files of thread 0, which the runs alone made.
          if (call.run(t + 1) != call.expected) wrong[t].push_back(call.name);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  swapper.reset();
  EXPECT_GT(g_lines_to_first + g_lines_to_second, lines_before) << "every line reached a handler";
  for (int t = 0; t < kThreads; ++t) {
    // The message is evaluated only when the check fails, and then the vector has a first element;
    // on success front() is not called.
    EXPECT_TRUE(wrong[t].empty()) << "thread " << t << " got another result from "
                                  << wrong[t].size() << " calls, first " << wrong[t].front();
  }
}

// Eight threads reading different hours of one file, a hundred calls each.
TEST_F(ConcurrentCalls, RangedReadsGiveTheirOwnCounts) {
  const std::vector<std::vector<TimeRange>> range_sets = RangeSets();
  std::vector<std::string> expected;
  for (const std::vector<TimeRange>& ranges : range_sets) {
    // The first set is passed here as a pointer to an empty vector, while ReadCalls passes null
    // for it.
    expected.push_back(ReadStatusFileEx(full_path_, &ranges));
  }
  // If two sets gave the same text, a read that got another thread's ranges could pass unnoticed.
  ASSERT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), range_sets.size())
      << "each set of ranges selects other records";

  constexpr int kCalls = 100;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kCalls; ++i) {
        // With eight threads and eight sets, the threads are on different sets at the same i, and
        // each moves to the next set with every call. Thread 3 at i = 6 reads set (3 + 6) % 8 = 1.
        const size_t r = static_cast<size_t>(t + i) % range_sets.size();
        if (ReadStatusFileEx(full_path_, &range_sets[r]) != expected[r]) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// One thread replaces the status stream of a file again and again with a
// longer day while the others read the file: each read sees one of the
// versions the file went through, whole.
TEST_F(ConcurrentCalls, ReadersOfAFileBeingReplacedSeeOneWholeVersion) {
  const std::string path = dir_.File("replaced.bbk");
  const std::vector<size_t> lengths = GrowingLengths(day_.status.size());
  std::set<std::string> versions;
  ASSERT_TRUE(WriteStatusPrefix(day_, path, lengths.front()));
  // The file goes through its lengths once without readers, and the text of each state is kept.
  // The readers later look their results up in this set, which no longer changes by then.
  versions.insert(ReadStatusFileEx(path, nullptr));
  std::string last_version;
  for (size_t i = 1; i < lengths.size(); ++i) {
    ASSERT_TRUE(WriteStatusPrefix(day_, path, lengths[i]));
    last_version = ReadStatusFileEx(path, nullptr);
    versions.insert(last_version);
  }
  ASSERT_EQ(versions.size(), lengths.size()) << "every replacement changed the records";
  // Starts again from a new file of the shortest length. This has to happen before the readers
  // start, as the file is missing for a moment and a read of that state matches no version.
  ASSERT_TRUE(WriteStatusPrefix(day_, path, lengths.front(), /*fresh=*/true));

  std::atomic<bool> replacing{true};
  std::atomic<int> reads{0};
  std::atomic<int> unknown{0};
  std::vector<std::thread> readers;
  for (int t = 1; t < kThreads; ++t) {
    readers.emplace_back([&] {
      while (replacing.load()) {
        if (versions.count(ReadStatusFileEx(path, nullptr)) == 0) ++unknown;
        ++reads;
      }
    });
  }
  bool replaced = true;
  for (size_t i = 1; i < lengths.size(); ++i) {
    // A failure is only noted here. Leaving the test at this point would destroy threads that are
    // still joinable, which ends the program; &= also lets the remaining replacements run.
    replaced &= WriteStatusPrefix(day_, path, lengths[i]);
  }
  // Must come before the joins, since the readers loop until they see it.
  replacing = false;
  for (std::thread& reader : readers) reader.join();
  EXPECT_TRUE(replaced);
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(unknown.load(), 0) << "of " << reads.load() << " reads";
  EXPECT_EQ(ReadStatusFileEx(path, nullptr), last_version);
}

}  // namespace
}  // namespace bbkconv_test
