// The writer's compressors through include/bbkconv/bbk.h, against the shared
// library: each writes a day whose streams decode to the documents zlib's
// file holds, in members that zlib, gzip and Python's gzip module read.
#include <bbkconv/bbk.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/recorder_day.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::ReadFileBytes;
using bbkconv_test::RecorderDay;
using bbkconv_test::ScratchDir;
using bbkconv_test::WriteFileBytes;

struct FileCloser {
  void operator()(bbk_file_t* f) const { bbk_file_close(f); }
};
// Closes the writer on every way out, including the early returns in Write and a fatal assertion
// in a test.
struct WriterCloser {
  void operator()(bbk_writer_t* w) const { bbk_writer_close(w); }
};
using FilePtr = std::unique_ptr<bbk_file_t, FileCloser>;
using WriterPtr = std::unique_ptr<bbk_writer_t, WriterCloser>;

// Milliseconds are not carried over and stay 0 from the initializer. Every writer call in these
// tests takes its times from here, so compared files share the same times.
bbk_time_t CTime(SYSTEMTIME t) {
  bbk_time_t out{};
  out.year = t.wYear;
  out.month = t.wMonth;
  out.day = t.wDay;
  out.hour = t.wHour;
  out.minute = t.wMinute;
  out.second = t.wSecond;
  return out;
}

// A stream as the file stores it and as it decodes.
struct Stream {
  std::vector<uint8_t> member;
  std::vector<uint8_t> document;
};

// Returns the streams in directory order, so equal indexes in two files can be compared. A file
// that does not open records a failure and gives an empty vector, which callers catch through a
// size check or through at().
std::vector<Stream> Streams(const std::string& path) {
  std::vector<Stream> streams;
  bbk_file_t* raw = nullptr;
  bbk_error_t error;
  if (bbk_file_open(path.c_str(), &raw, &error) != BBK_OK) {
    ADD_FAILURE() << error.message;
    return streams;
  }
  FilePtr file(raw);
  bbk_header_t info;
  EXPECT_EQ(bbk_file_header(file.get(), &info, &error), BBK_OK);
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  for (int32_t i = 0; i < info.stream_count; ++i) {
    bbk_stream_info_t s;
    EXPECT_EQ(bbk_file_stream_info(file.get(), i, &s, &error), BBK_OK);
    uint8_t* document = nullptr;
    size_t size = 0;
    EXPECT_EQ(bbk_file_read_stream(file.get(), i, &document, &size, &error), BBK_OK)
        << error.message;
    // The member is cut from the file's raw bytes, not obtained from the library, so the outside
    // decoders see exactly what is on disk.
    const auto begin = bytes.begin() + s.file_offset;
    streams.push_back({{begin, begin + s.stored_size}, {document, document + size}});
    // Freed only after the line above has copied the bytes into the vector.
    bbk_free(document);
  }
  return streams;
}

// zlib decodes exactly one gzip member into exactly the document's size.
bool ZlibReadsExactly(const Stream& stream) {
  z_stream z{};
  // 31 is 15 + 16: the largest window, plus the flag that makes zlib accept only a gzip wrapper.
  // Raw deflate or a zlib wrapper fails.
  if (inflateInit2(&z, 31) != Z_OK) return false;
  std::vector<uint8_t> out(stream.document.size());
  z.next_in = const_cast<Bytef*>(stream.member.data());
  z.avail_in = static_cast<uInt>(stream.member.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  // One call with Z_FINISH has to do it all, because the output buffer is exactly as large as the
  // document. Z_STREAM_END also means that the CRC and length in the gzip trailer matched.
  const int result = inflate(&z, Z_FINISH);
  inflateEnd(&z);
  // No input left rules out a second member or trailing bytes, and no output left rules out a
  // short document.
  return result == Z_STREAM_END && z.avail_in == 0 && z.avail_out == 0 && out == stream.document;
}

// The exit status of command, run by the shell.
int RunShell(const std::string& command) { return std::system(command.c_str()); }

class CompressorsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { dir_ = new ScratchDir(); }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  // Names are reused between cases, so each write replaces the file of the case before it.
  static std::string Scratch(const std::string& name) { return dir_->File(name); }

  // The day's status and personnel records written to path; the finish code.
  static int Write(const RecorderDay& day, const std::string& path, int32_t compressor,
                   int32_t threads) {
    bbk_write_options_t options = BBK_WRITE_OPTIONS_INIT;
    options.compressor = compressor;
    bbk_writer_t* raw = nullptr;
    bbk_error_t error;
    // Any failure before finish gives -1, which keeps it apart from the code finish itself
    // returns. The reason in error is not passed on.
    if (bbk_writer_open(path.c_str(), &options, &raw, &error) != BBK_OK) return -1;
    WriterPtr writer(raw);
    // The thread count is set before the first record and must come before finish, after which the
    // writer refuses it.
    if (bbk_writer_set_threads(writer.get(), threads, &error) != BBK_OK) return -1;
    for (const StatusRecord& s : day.status) {
      // Zeroed first, so the valid flags and the fields not set below are 0 in each record and
      // runs stay comparable.
      bbk_status_t c{};
      c.time = CTime(s.time);
      c.latitude_deg = s.gps0;
      c.longitude_deg = s.gps1;
      c.speed_kmh = s.speed;
      if (bbk_writer_add_status(writer.get(), &c, &error) != BBK_OK) return -1;
    }
    for (const PinfoRecord& p : day.people) {
      bbk_personnel_t c{};
      c.time = CTime(p.time);
      c.kind = p.kind;
      if (bbk_writer_add_personnel(writer.get(), &c, &error) != BBK_OK) return -1;
    }
    return bbk_writer_finish(writer.get(), &error);
  }

  static ScratchDir* dir_;
};
ScratchDir* CompressorsTest::dir_ = nullptr;

TEST_F(CompressorsTest, EveryCompressorWritesTheDocumentsOfZlib) {
  // The plans give no samples, 3600 / 60 = 60 and 86400 / 1 = 86400, so the compressors meet an
  // empty day, a small one and one large enough to be worth dividing among threads.
  struct Size {
    const char* name;
    RecorderDay::Plan plan;
  } sizes[] = {
      {"no records", {0, 1, 0, 1, 0, 1}},
      {"an hour, a sample a minute", {3600, 60, 0, 600, 4, 4}},
      {"a day, a sample a second", {86400, 1, 0, 86400, 96, 4}},
  };
  struct Case {
    const char* name;
    int32_t compressor;
    int32_t threads;
  } cases[] = {
      {"fast", BBK_COMPRESSOR_FAST, 0},
      {"parallel, 1 thread", BBK_COMPRESSOR_PARALLEL, 1},
      {"parallel, 2 threads", BBK_COMPRESSOR_PARALLEL, 2},
      {"parallel, default threads", BBK_COMPRESSOR_PARALLEL, 0},
      {"parallel, 64 threads", BBK_COMPRESSOR_PARALLEL, 64},
  };
  // Python is optional and its check is skipped when the probe fails. The gzip program has no such
  // probe, so a machine without it fails the test.
  const bool have_python = RunShell("python3 -c 'import gzip' 2>/dev/null") == 0;
  for (const Size& size : sizes) {
    const RecorderDay day = RecorderDay::Make(size.plan);
    const std::string zlib_path = Scratch("zlib.bbk");
    ASSERT_EQ(Write(day, zlib_path, BBK_COMPRESSOR_ZLIB, 0), BBK_OK);
    // The zlib file is the reference for one plan. Only decoded documents are compared with it,
    // because compressors may store the same document in different bytes.
    const std::vector<Stream> expected = Streams(zlib_path);
    ASSERT_FALSE(expected.empty());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(size.name) + ", " + c.name);
      const std::string path = Scratch("day.bbk");
      ASSERT_EQ(Write(day, path, c.compressor, c.threads), BBK_OK);
      const std::vector<Stream> streams = Streams(path);
      ASSERT_EQ(streams.size(), expected.size());
      for (size_t i = 0; i < streams.size(); ++i) {
        EXPECT_EQ(streams[i].document, expected[i].document);
        EXPECT_TRUE(ZlibReadsExactly(streams[i]));
        const std::string member = Scratch("member.gz");
        WriteFileBytes(member, streams[i].member);
        EXPECT_EQ(RunShell("gzip -t < " + member), 0);
        if (have_python) {
          // The script exits with the truth value of a length mismatch, so equal lengths give
          // status 0. The contents were already compared above.
          EXPECT_EQ(
              RunShell("python3 -c 'import gzip,sys; d=gzip.decompress(open(sys.argv[1],\"rb\")"
                       ".read()); sys.exit(len(d) != int(sys.argv[2]))' " +
                       member + " " + std::to_string(streams[i].document.size())),
              0);
        }
      }
    }
  }
}

TEST_F(CompressorsTest, ZlibIsTheDefaultsBytes) {
  const RecorderDay day = RecorderDay::Make({7200, 3, 0, 60, 96, 4});
  // The 4 asks for threads that the zlib compressor must not let affect its output, since the file
  // has to match one written without setting any count.
  ASSERT_EQ(Write(day, Scratch("zlib.bbk"), BBK_COMPRESSOR_ZLIB, 4), BBK_OK);
  bbk_writer_t* raw = nullptr;
  ASSERT_EQ(bbk_writer_open(Scratch("default.bbk").c_str(), nullptr, &raw, nullptr), BBK_OK);
  WriterPtr writer(raw);
  // These loops must set the same fields in the same order as Write. The files are compared byte
  // for byte, so any difference in the records would look like a difference in compressors.
  for (const StatusRecord& s : day.status) {
    bbk_status_t c{};
    c.time = CTime(s.time);
    c.latitude_deg = s.gps0;
    c.longitude_deg = s.gps1;
    c.speed_kmh = s.speed;
    ASSERT_EQ(bbk_writer_add_status(writer.get(), &c, nullptr), BBK_OK);
  }
  for (const PinfoRecord& p : day.people) {
    bbk_personnel_t c{};
    c.time = CTime(p.time);
    c.kind = p.kind;
    ASSERT_EQ(bbk_writer_add_personnel(writer.get(), &c, nullptr), BBK_OK);
  }
  ASSERT_EQ(bbk_writer_finish(writer.get(), nullptr), BBK_OK);
  EXPECT_EQ(ReadFileBytes(Scratch("zlib.bbk")), ReadFileBytes(Scratch("default.bbk")));
}

TEST_F(CompressorsTest, RefusesBadThreadCounts) {
  bbk_writer_t* raw = nullptr;
  ASSERT_EQ(bbk_writer_open(Scratch("t.bbk").c_str(), nullptr, &raw, nullptr), BBK_OK);
  WriterPtr writer(raw);
  bbk_error_t error;
  EXPECT_EQ(bbk_writer_set_threads(nullptr, 1, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_writer_set_threads(writer.get(), -1, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_writer_set_threads(writer.get(), BBK_MAX_THREADS + 1, &error), BBK_EINVAL);
  EXPECT_EQ(bbk_writer_set_threads(writer.get(), BBK_MAX_THREADS, &error), BBK_OK);
  // Finishing with no records succeeds. The count of 1 below is valid in itself, so its refusal
  // comes from the writer being finished.
  ASSERT_EQ(bbk_writer_finish(writer.get(), &error), BBK_OK);
  EXPECT_EQ(bbk_writer_set_threads(writer.get(), 1, &error), BBK_EINVAL);
}

TEST_F(CompressorsTest, MergeAndReplaceTakeTheCompressor) {
  const std::string base = Scratch("base.bbk");
  ASSERT_EQ(Write(RecorderDay::Make({7200, 3, 0, 60, 96, 4}), base, BBK_COMPRESSOR_ZLIB, 0),
            BBK_OK);
  const std::string larger = Scratch("larger.bbk");
  ASSERT_EQ(Write(RecorderDay::Make({7200, 1, 0, 60, 96, 4}), larger, BBK_COMPRESSOR_ZLIB, 0),
            BBK_OK);
  // Taken by value, because the vector that Streams returns is gone at the end of this statement
  // and a reference into it would dangle. This day has 7200 samples against 2400 in base, so the
  // replacement differs in size.
  const std::vector<uint8_t> document = Streams(larger).at(0).document;
  const char* inputs[] = {base.c_str()};
  std::vector<Stream> expected;
  for (const int32_t compressor :
       {BBK_COMPRESSOR_ZLIB, BBK_COMPRESSOR_FAST, BBK_COMPRESSOR_PARALLEL}) {
    SCOPED_TRACE(compressor);
    bbk_write_options_t options = BBK_WRITE_OPTIONS_INIT;
    options.compressor = compressor;
    const std::string merged = Scratch("merged.bbk");
    bbk_error_t error;
    ASSERT_EQ(bbk_merge_files(inputs, 1, merged.c_str(), &options, &error), BBK_OK)
        << error.message;
    const std::vector<Stream> streams = Streams(merged);
    // The first round uses zlib and becomes the reference for the other two, so zlib has to stay
    // first in the list.
    if (expected.empty()) expected = streams;
    ASSERT_EQ(streams.size(), expected.size());
    EXPECT_EQ(streams.at(0).document, expected.at(0).document);
    EXPECT_TRUE(ZlibReadsExactly(streams.at(0)));
    // The larger status document replaces the merged file's.
    ASSERT_EQ(bbk_file_replace_stream(merged.c_str(), BBK_STREAM_STATUS, nullptr, document.data(),
                                      document.size(), &options, &error),
              BBK_OK)
        << error.message;
    // Read from disk again, since streams still holds the contents from before the replacement.
    // The merged file is changed in place, which is why each round merges anew.
    const Stream replaced = Streams(merged).at(0);
    EXPECT_EQ(replaced.document, document);
    EXPECT_TRUE(ZlibReadsExactly(replaced));
  }
}

}  // namespace
