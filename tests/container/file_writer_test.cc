/*
 * Compares the bytes BlackBoxFile writes with texts spelled out in full, for format versions 1.0.0
 * to 1.1.0. The fixture holds one object, one output path and a three-byte stream; the writing
 * tests set a version, call OpenForWrite, then FinishSingle or FinishPair, and read the result
 * through Written(). Where the header has a flow array, the first stream starts at 361 plus 120
 * for each entry, so at 481 for one and 601 for two, unless the text needs more room.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "container/black_box_file.h"
#include "tests/test_util.h"

namespace bbkconv {
namespace {

constexpr char kNineEmptyInputs[] = "\"io\":[\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\"]";

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Zero-fills text up to area bytes. area must not be below the text's size, since resize would
// then cut the text instead of padding it.
std::vector<uint8_t> Padded(const std::string& text, size_t area) {
  std::vector<uint8_t> bytes = Bytes(text);
  bytes.resize(area, 0);
  return bytes;
}

std::vector<uint8_t> Concat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class FileWriterTest : public ::testing::Test {
 protected:
  FileWriterTest() {
    file_.date = "D";
    file_.terid = "T";
    file_.ziptype = 5;
  }
  // Closes before reading, so the comparison covers the finished file and the next round of a loop
  // can open the same path again.
  std::vector<uint8_t> Written() {
    file_.Close();
    return bbkconv_test::ReadFileBytes(path_);
  }

  // dir_ comes before path_ because path_'s initializer calls dir_.File(), and before file_ so
  // that file_ is destroyed while the directory object still exists.
  bbkconv_test::ScratchDir dir_;
  std::string path_ = dir_.File("out.bbk");
  BlackBoxFile file_;
  const std::vector<uint8_t> stream_ = Bytes("ABC");
};

TEST_F(FileWriterTest, Version100HasTopLevelSizesAndNoPadding) {
  file_.version = "1.0.0";
  ASSERT_TRUE(file_.OpenForWrite(path_.c_str()));
  EXPECT_TRUE(bbkconv_test::ReadFileBytes(path_).empty()) << "nothing is written before finishing";
  ASSERT_TRUE(file_.FinishSingle(stream_.data(), 3, 10, ""));
  const std::string header =
      std::string("{\"assize\":3,\"bsize\":10,\"cmp\":\"\",\"date\":\"D\",\"dbv\":\"\",") +
      "\"dmcu\":\"\",\"exsize\":0," + kNineEmptyInputs +
      ",\"lce\":\"\",\"terid\":\"T\",\"version\":\"1.0.0\",\"ziptype\":5}\n";
  // Adding '\0' as a character puts one real NUL between text and stream, as std::string keeps its
  // own length. Version 1.0.0 has no padding, so the stream follows that NUL directly.
  EXPECT_EQ(Written(), Concat(Bytes(header + '\0'), stream_));
}

TEST_F(FileWriterTest, Version102PadsTheHeaderAreaAndNamesTheStream) {
  file_.version = "1.0.2";
  ASSERT_TRUE(file_.OpenForWrite(path_.c_str()));
  ASSERT_TRUE(file_.FinishSingle(stream_.data(), 3, 10, ""));
  const std::string header =
      std::string("{\"cmp\":\"\",\"date\":\"D\",\"dbv\":\"\",\"dmcu\":\"\",") +
      "\"flow\":[{\"assize\":3,\"bsize\":10,\"epos\":484,\"name\":1,\"spos\":481,\"ziptype\":5}]," +
      kNineEmptyInputs + ",\"lce\":\"\",\"terid\":\"T\",\"version\":\"1.0.2\"}\n";
  // The text and its zero padding fill bytes 0 to 480, so the stream begins at 481 and epos, one
  // past its last byte, is 481 + 3 = 484.
  EXPECT_EQ(Written(), Concat(Padded(header, 481), stream_));
}

TEST_F(FileWriterTest, Version110CarriesTheCameraId) {
  struct Case {
    const char* bwc_id;
    const char* entry;
  } cases[] = {
      {"",
       "{\"assize\":3,\"bsize\":10,\"bwc\":\"\",\"epos\":484,\"name\":1,\"spos\":481,\"ziptype\":"
       "5}"},
      {"CAM7",
       "{\"assize\":3,\"bsize\":10,\"bwc\":\"CAM7\",\"epos\":484,\"name\":3,\"spos\":481,"
       "\"ziptype\":5}"},
  };
  // With an empty id the entry is named 1, with an id it is named 3 and carries that id; the
  // top-level bwc comes from the object in both rounds.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bwc_id);
    file_.version = "1.1.0";
    file_.bwc = "TOP";
    ASSERT_TRUE(file_.OpenForWrite(path_.c_str()));
    ASSERT_TRUE(file_.FinishSingle(stream_.data(), 3, 10, c.bwc_id));
    const std::string header =
        std::string("{\"bwc\":\"TOP\",\"cmp\":\"\",\"date\":\"D\",\"dbv\":\"\",") +
        "\"dmcu\":\"\",\"flow\":[" + c.entry + "]," + kNineEmptyInputs +
        ",\"lce\":\"\",\"terid\":\"T\",\"version\":\"1.1.0\"}\n";
    EXPECT_EQ(Written(), Concat(Padded(header, 481), stream_));
  }
}

TEST_F(FileWriterTest, StartAndEndKeysAppearTogether) {
  struct Case {
    int32_t st, et;
    bool present;
  } cases[] = {{0, 0, false}, {0, 5, true}, {80000, 0, true}, {-1, -1, false}};
  // One positive value is enough to write both keys, so {80000, 0} still gives an et of 0; with
  // both zero or both -1 neither key appears. The header is built in memory and no file is opened.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.st << " " << c.et);
    file_.version = "1.0.2";
    file_.st = c.st;
    file_.et = c.et;
    file_.BuildHeaderValue();
    EXPECT_EQ(file_.header().isMember("st"), c.present);
    EXPECT_EQ(file_.header().isMember("et"), c.present);
    if (c.present) {
      EXPECT_EQ(file_.header()["et"].asInt(), c.et);
    }
  }
}

TEST_F(FileWriterTest, PairPlacesTheSecondStreamAfterTheFirst) {
  file_.version = "1.0.1";
  const std::vector<uint8_t> second = Bytes("defgh");
  ASSERT_TRUE(file_.OpenForWrite(path_.c_str()));
  // Two entries move the first stream to 361 + 2 * 120 = 601. It ends at 604, where the second
  // starts with no gap, and that one's five bytes end at 609.
  ASSERT_TRUE(file_.FinishPair(stream_.data(), 3, 10, second.data(), 5, 20));
  const std::string header =
      std::string("{\"cmp\":\"\",\"date\":\"D\",\"dbv\":\"\",\"dmcu\":\"\",\"flow\":[") +
      "{\"assize\":3,\"bsize\":10,\"epos\":604,\"name\":1,\"spos\":601,\"ziptype\":5}," +
      "{\"assize\":5,\"bsize\":20,\"epos\":609,\"name\":2,\"spos\":604,\"ziptype\":5}]," +
      kNineEmptyInputs + ",\"lce\":\"\",\"terid\":\"T\",\"version\":\"1.0.1\"}\n";
  EXPECT_EQ(Written(), Concat(Concat(Padded(header, 601), stream_), second));
}

// Full header slots make a text longer than 480 bytes; the area then grows
// by 120 bytes and the directory names the stream's true position.
TEST_F(FileWriterTest, LongHeaderTextGrowsTheArea) {
  file_.version = "1.0.2";
  file_.date = "2014-14-04 07:07:07";
  file_.terid = std::string(24, 't');
  file_.cmp = std::string(24, 'c');
  file_.lce = std::string(16, 'l');
  file_.dbv = std::string(40, 'd');
  file_.dmcu = std::string(40, 'm');
  for (std::string& name : file_.io) name = std::string(16, 'i');
  ASSERT_TRUE(file_.OpenForWrite(path_.c_str()));
  ASSERT_TRUE(file_.FinishSingle(stream_.data(), 3, 10, ""));
  EXPECT_EQ(file_.header()["flow"][0]["spos"].asInt(), 601);
  EXPECT_EQ(file_.header()["flow"][0]["epos"].asInt(), 604);
  const std::vector<uint8_t> bytes = Written();
  ASSERT_EQ(bytes.size(), 604u);
  // The first NUL marks the end of the text, newline included. A length of 481 to 600 shows that
  // the text outgrew the usual one-entry area and fits the enlarged one.
  const size_t text_length = std::string(bytes.begin(), bytes.end()).find('\0');
  EXPECT_GT(text_length, 480u);
  EXPECT_LE(text_length, 600u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 601, bytes.end()), stream_);
}

TEST_F(FileWriterTest, OpenFailureLogsThePath) {
  bbkconv_test::LogCapture log;
  const std::string missing = dir_.File("no/such/dir/out.bbk");
  EXPECT_FALSE(file_.OpenForWrite(missing.c_str()));
  EXPECT_EQ(log.lines(), std::vector<std::string>{"\nbson - Open file failed " + missing + "\n"});
  EXPECT_FALSE(file_.FinishSingle(stream_.data(), 3, 10, "")) << "no file is open";
}

}  // namespace
}  // namespace bbkconv
