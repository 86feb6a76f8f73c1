// Validation through include/bbkconv/bbk.h, against the shared library: good
// day files give no problems, and damaged copies of them give each problem
// with its area, stream and the true offset of the damaged bytes, computed
// from the good file's directory (bbk_file_stream_info) and header text.
#include <bbkconv/bbk.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/recorder_day.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::RecorderDay;
using bbkconv_test::ScratchDir;
using Bytes = std::vector<uint8_t>;

// The sizes here have a lower bound: MalformedRecordsAreFoundInTheDecodedStream edits records 3, 5
// and 7 of the status stream, so the plan has to yield at least eight status records.
constexpr RecorderDay::Plan kPlan{3600, 10, 0, 60, 48, 4};

// Frees a report when its ReportPtr leaves scope, so a test that an ASSERT ends early does not
// leak it.
struct ReportFree {
  void operator()(bbk_report_t* r) const { bbk_report_free(r); }
};
using ReportPtr = std::unique_ptr<bbk_report_t, ReportFree>;

// Copies the problems out in report order. It uses EXPECT because gtest's ASSERT macros return
// void and cannot stand in a function with a result. A null report counts zero problems and gives
// an empty vector.
std::vector<bbk_problem_t> Problems(const bbk_report_t* report) {
  std::vector<bbk_problem_t> problems(bbk_report_count(report));
  for (size_t i = 0; i < problems.size(); ++i) {
    EXPECT_EQ(bbk_report_problem(report, i, &problems[i], nullptr), BBK_OK);
  }
  return problems;
}

// If the call fails, raw stays null and the caller gets an empty ReportPtr, whose problem count is
// 0. An empty vector may give a null data(), so the empty image in DamageIsFoundWhereItIs does not
// go through here.
ReportPtr Validate(const Bytes& image) {
  bbk_report_t* raw = nullptr;
  bbk_error_t error;
  EXPECT_EQ(bbk_validate_image(image.data(), image.size(), nullptr, &raw, &error), BBK_OK)
      << error.message;
  return ReportPtr(raw);
}

// Each problem starts with a newline, so the text can be streamed straight after gtest's own
// failure line. A -1 in it means that the problem has no such stream, record or offset.
std::string Describe(const std::vector<bbk_problem_t>& problems) {
  std::string text;
  for (const bbk_problem_t& p : problems) {
    text += "\n  area " + std::to_string(p.area) + " code " + std::to_string(p.code) + " stream " +
            std::to_string(p.stream_index) + " record " + std::to_string(p.record_index) +
            " file " + std::to_string(p.file_offset) + " decoded " +
            std::to_string(p.decoded_offset) + ": " + p.message;
  }
  return text;
}

// Both values count stored bytes in the file, so offset + size is one past the stream's last
// compressed byte.
struct Stream {
  int64_t offset;
  int64_t size;
};

// The directory of a good file, as the reading side of the interface gives it.
std::vector<Stream> Directory(const Bytes& image) {
  // The image is borrowed, not handed over: the handle is closed before the function returns, so
  // the caller's bytes are needed only during the call.
  bbk_file_t* file = nullptr;
  EXPECT_EQ(bbk_file_open_image(image.data(), image.size(), BBK_IMAGE_BORROW, &file, nullptr),
            BBK_OK);
  bbk_header_t header;
  EXPECT_EQ(bbk_file_header(file, &header, nullptr), BBK_OK);
  std::vector<Stream> streams;
  for (int32_t i = 0; i < header.stream_count; ++i) {
    bbk_stream_info_t info;
    EXPECT_EQ(bbk_file_stream_info(file, i, &info, nullptr), BBK_OK);
    streams.push_back({info.file_offset, info.stored_size});
  }
  bbk_file_close(file);
  return streams;
}

// The offset of the n-th occurrence (from 0) of text in the image.
int64_t Find(const Bytes& image, const std::string& text, int n) {
  // The whole image becomes a string, binary streams included, so text may also be a NUL byte,
  // which is how WithDocument finds the end of the header.
  const std::string all(image.begin(), image.end());
  size_t at = all.find(text);
  // The npos test has to come before the next search: npos + 1 wraps to 0 and would start again at
  // the front, turning a missing n-th occurrence into the first one.
  for (int i = 0; i < n && at != std::string::npos; ++i) at = all.find(text, at + 1);
  EXPECT_NE(at, std::string::npos) << text;
  return static_cast<int64_t>(at);
}

// A one-stream 1.0.2 file holding document as its gzip member, in place of
// good's: the header's "assize" and "epos" follow the new member; the padding
// keeps the stream at the same offset.
Bytes WithDocument(const Bytes& good, const Bytes& document) {
  const Stream stream = Directory(good).front();
  const Bytes member = bbkconv_test::Gzip(document);
  // The header text is everything before the first NUL. The one-character string is built with a
  // count because a "\0" literal would convert to an empty string.
  std::string header(good.begin(), good.begin() + Find(good, std::string(1, '\0'), 0));
  // Replaces the run of digits after a key. The 3 covers two quotes and the colon: for "assize"
  // the number starts 6 + 3 = 9 characters after the opening quote. The first occurrence is
  // changed, which suits a directory with one entry.
  auto set_number = [&header](const std::string& key, int64_t value) {
    const size_t at = header.find("\"" + key + "\":") + key.size() + 3;
    const size_t end = header.find_first_not_of("0123456789", at);
    header.replace(at, end - at, std::to_string(value));
  };
  // The decoded size in the header is left as it is. Both callers pass a document exactly as long
  // as the one in good, so that number still holds.
  set_number("assize", static_cast<int64_t>(member.size()));
  set_number("epos", stream.offset + static_cast<int64_t>(member.size()));
  Bytes image(header.begin(), header.end());
  // Pads with NULs up to the old stream offset. If a number gained a digit, the header is one byte
  // longer and the padding one byte shorter, so the stream does not move.
  image.resize(static_cast<size_t>(stream.offset), 0);
  image.insert(image.end(), member.begin(), member.end());
  return image;
}

// Reads a little-endian 32-bit word: bytes 10 01 00 00 give 0x110, or 272. The top byte is widened
// to unsigned first, since shifting an int left by 24 could reach its sign bit. The caller makes
// sure that four bytes are there.
uint32_t Word(const Bytes& b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t{b[at + 3]} << 24);
}

// Offsets in a stream document {"bson": [record, ...]} written by the
// library: of record k's element in the array and of its document.
struct RecordPlace {
  // The element starts at its type byte, the document at its size word; between them lie the array
  // index as text and a NUL. The validator reports some problems at the one and some inside the
  // other.
  size_t element;
  size_t document;
};
RecordPlace PlaceOfRecord(const Bytes& doc, size_t k) {
  // This is 4 + 1 + 5 = 10, so the array's own size word is at 10 and its first element at 14. For
  // record 0 the type byte is at 14, the name "0" at 15, its NUL at 16 and the document at 17.
  const size_t array = 4 + 1 + sizeof("bson");  // size word, type, name and its NUL
  size_t at = array + 4;
  // The loop has no bound of its own and stops only at record k, so k must be below the number of
  // records in doc.
  for (size_t i = 0;; ++i) {
    const size_t element = at;
    at += 1;
    while (doc[at] != 0) ++at;
    ++at;
    if (i == k) return {element, at};
    // A BSON size word counts itself and the closing NUL, so adding it lands on the next element's
    // type byte.
    at += Word(doc, at);
  }
}

// The first field of the document at doc_at: its type byte and its value.
size_t FirstFieldValue(const Bytes& doc, size_t doc_at) {
  // Skips the size word and the type byte, then the name and its NUL. For a first field "gpstime"
  // the result is doc_at + 4 + 1 + 8 = doc_at + 13.
  size_t at = doc_at + 4 + 1;
  while (doc[at] != 0) ++at;
  return at + 1;
}

// The fixture files are written once for the suite and shared by its tests. one_ and two_ are the
// undamaged images, so a test that wants damage must change a copy, or later tests would start
// from a broken file.
class ValidateTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new ScratchDir();
    const RecorderDay day = RecorderDay::Make(kPlan);
    ASSERT_TRUE(day.WriteStatus(dir_->File("status.bbk")));
    ASSERT_TRUE(day.WriteFull(dir_->File("full.bbk")));
    ASSERT_TRUE(day.WriteCamera(dir_->File("camera.bbk")));
    one_ = new Bytes(bbkconv_test::ReadFileBytes(dir_->File("status.bbk")));
    two_ = new Bytes(bbkconv_test::ReadFileBytes(dir_->File("full.bbk")));
  }
  static void TearDownTestSuite() {
    delete one_;
    delete two_;
    delete dir_;
  }
  // The decoded status stream of the one-stream file.
  static Bytes StatusDocument() {
    // The library allocates the decoded bytes, so they are copied into a vector and given back
    // with bbk_free. If the read fails, the null pointer and zero size make an empty document.
    bbk_file_t* file = nullptr;
    EXPECT_EQ(bbk_file_open_image(one_->data(), one_->size(), BBK_IMAGE_BORROW, &file, nullptr),
              BBK_OK);
    uint8_t* bytes = nullptr;
    size_t size = 0;
    EXPECT_EQ(bbk_file_read_stream(file, 0, &bytes, &size, nullptr), BBK_OK);
    Bytes document(bytes, bytes + size);
    bbk_free(bytes);
    bbk_file_close(file);
    return document;
  }

  static ScratchDir* dir_;
  static Bytes* one_;
  static Bytes* two_;
};
ScratchDir* ValidateTest::dir_ = nullptr;
Bytes* ValidateTest::one_ = nullptr;
Bytes* ValidateTest::two_ = nullptr;

TEST_F(ValidateTest, GoodFilesHaveNoProblems) {
  for (const char* name : {"status.bbk", "full.bbk", "camera.bbk"}) {
    SCOPED_TRACE(name);
    bbk_report_t* raw = nullptr;
    ASSERT_EQ(bbk_validate_file(dir_->File(name).c_str(), nullptr, &raw, nullptr), BBK_OK);
    ReportPtr report(raw);
    EXPECT_EQ(bbk_report_count(report.get()), 0u) << Describe(Problems(report.get()));
    // Checked beside the count because a report that was cut short does not show that the file has
    // no problems.
    EXPECT_EQ(bbk_report_truncated(report.get()), 0);
  }
}

TEST_F(ValidateTest, DamageIsFoundWhereItIs) {
  const Bytes& one = *one_;
  const Bytes& two = *two_;
  const Stream s1 = Directory(one)[0];
  const std::vector<Stream> full = Directory(two);
  // One past the gzip member. Its trailer takes the last eight bytes: the CRC-32 starts at end1 -
  // 8 and the length word at end1 - 4, so compressed data ends at end1 - 9.
  const int64_t end1 = s1.offset + s1.size;

  struct Expected {
    int32_t area, code, stream;
    int64_t offset;     // the file offset, or the lowest one for a range
    // The marker is -2 because -1 is already a value that file_offset takes, for a problem without
    // a place in the file.
    int64_t offset_to;  // the highest file offset allowed; -2 for exactly offset
  };
  struct Case {
    const char* name;
    Bytes image;
    std::vector<Expected> problems;  // every problem, in order
  };
  // Takes the image by value, so the shared fixture bytes stay intact. The flip is an XOR, so it
  // must not be zero if the byte is to change.
  auto damaged = [](Bytes image, int64_t at, uint8_t flip) {
    image[static_cast<size_t>(at)] ^= flip;
    return image;
  };
  const int64_t half = static_cast<int64_t>(two.size() / 2);
  std::vector<Expected> half_problems;
  for (size_t i = 0; i < full.size(); ++i) {
    // Cutting the file at half hits each stream that ends beyond it, also one that starts beyond
    // it. All are reported at half, the first byte that is missing, in directory order.
    if (full[i].offset + full[i].size > half) {
      half_problems.push_back(
          {BBK_AREA_CONTAINER, BBK_PROBLEM_STREAM_PAST_END, static_cast<int32_t>(i), half, -2});
    }
  }
  ASSERT_FALSE(half_problems.empty());
  // The second "flow" entry, its "spos" one higher: it no longer starts
  // where the first stream ends, nor ends at its "epos".
  Bytes moved = two;
  const int64_t entry1 = Find(two, "{\"assize\"", 1);
  // The 7 is the length of "spos": with its quotes and colon, so spos1 is the first digit of the
  // second entry's position.
  const int64_t spos1 = Find(two, "\"spos\":", 1) + 7;
  const std::string digits = std::to_string(full[1].offset);
  ASSERT_EQ(digits, std::string(&two[spos1], &two[spos1] + digits.size()));
  // The next step adds one to the last digit's character without a carry, and '9' + 1 would be ':'
  // instead of a digit.
  ASSERT_NE(digits.back(), '9');
  moved[static_cast<size_t>(spos1) + digits.size() - 1] += 1;
  Bytes appended = one;
  appended.insert(appended.end(), {1, 2, 3});

  // Offsets follow the place of the fault, not always the flipped byte. The length word is
  // reported at its start, end1 - 4, though its last byte is flipped. Damaged deflate data has a
  // range, because an inflater may notice it only some bytes later. The moved entry gives three
  // problems: a wrong start, a wrong end, and a stream that now ends one byte past the file.
  const std::vector<Case> cases = {
      {"truncated by one byte",
       Bytes(one.begin(), one.end() - 1),
       {{BBK_AREA_CONTAINER, BBK_PROBLEM_STREAM_PAST_END, 0, end1 - 1, -2}}},
      {"truncated by half", Bytes(two.begin(), two.begin() + half), half_problems},
      {"flipped byte in the deflate data",
       damaged(one, s1.offset + 20, 0xFF),
       {{BBK_AREA_GZIP, BBK_PROBLEM_GZIP_DATA, 0, s1.offset + 20, end1 - 9}}},
      {"flipped gzip magic",
       damaged(one, s1.offset, 0x01),
       {{BBK_AREA_GZIP, BBK_PROBLEM_GZIP_HEADER, 0, s1.offset, -2}}},
      {"flipped CRC-32",
       damaged(one, end1 - 8, 0x01),
       {{BBK_AREA_GZIP, BBK_PROBLEM_GZIP_CHECKSUM, 0, end1 - 8, -2}}},
      {"flipped length word",
       damaged(one, end1 - 1, 0x80),
       {{BBK_AREA_GZIP, BBK_PROBLEM_GZIP_LENGTH, 0, end1 - 4, -2}}},
      {"corrupt directory entry",
       moved,
       {{BBK_AREA_DIRECTORY, BBK_PROBLEM_ENTRY_POSITION, 1, entry1, -2},
        {BBK_AREA_DIRECTORY, BBK_PROBLEM_ENTRY_POSITION, 1, entry1, -2},
        {BBK_AREA_CONTAINER, BBK_PROBLEM_STREAM_PAST_END, 1, static_cast<int64_t>(two.size()),
         -2}}},
      {"separator not NUL",
       damaged(one, s1.offset - 1, 0x01),
       {{BBK_AREA_CONTAINER, BBK_PROBLEM_PADDING_NOT_NUL, -1, s1.offset - 1, -2}}},
      {"bytes after the last stream",
       appended,
       {{BBK_AREA_CONTAINER, BBK_PROBLEM_BYTES_AFTER_STREAMS, -1, end1, -2}}},
      {"header not JSON",
       damaged(one, 0, '{' ^ 'x'),
       {{BBK_AREA_CONTAINER, BBK_PROBLEM_HEADER_NOT_JSON, -1, 0, -2}}},
      {"no NUL after the header",
       Bytes(one.begin(), one.begin() + Find(one, "\n", 0) + 1),
       {{BBK_AREA_CONTAINER, BBK_PROBLEM_HEADER_NOT_ENDED, -1, Find(one, "\n", 0) + 1, -2}}},
      {"empty", Bytes(), {{BBK_AREA_CONTAINER, BBK_PROBLEM_HEADER_NOT_ENDED, -1, 0, -2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes& image = c.image;
    // Gives the empty image a valid address: the size is still 0, but a null pointer could be
    // refused as an argument before any validation.
    const uint8_t none = 0;
    bbk_report_t* raw = nullptr;
    ASSERT_EQ(bbk_validate_image(image.empty() ? &none : image.data(), image.size(), nullptr, &raw,
                                 nullptr),
              BBK_OK);
    ReportPtr report(raw);
    const std::vector<bbk_problem_t> problems = Problems(report.get());
    // This has to be an ASSERT, since the loop below indexes the expected problems with the same
    // i.
    ASSERT_EQ(problems.size(), c.problems.size()) << Describe(problems);
    for (size_t i = 0; i < problems.size(); ++i) {
      const Expected& e = c.problems[i];
      const bbk_problem_t& p = problems[i];
      SCOPED_TRACE(Describe({p}));
      EXPECT_EQ(p.area, e.area);
      EXPECT_EQ(p.code, e.code);
      EXPECT_EQ(p.stream_index, e.stream);
      EXPECT_EQ(p.record_index, -1);
      EXPECT_EQ(p.decoded_offset, -1);
      EXPECT_STRNE(p.message, "");
      if (e.offset_to == -2) {
        EXPECT_EQ(p.file_offset, e.offset);
      } else {
        EXPECT_GE(p.file_offset, e.offset);
        EXPECT_LE(p.file_offset, e.offset_to);
      }
    }
  }
}

TEST_F(ValidateTest, MalformedRecordsAreFoundInTheDecodedStream) {
  const Bytes good = StatusDocument();
  Bytes document = good;
  // Records 3 and 7: a field of an undefined type, found at its value, after
  // the type byte and the name "gpstime"; record 5: a time text that is none.
  const RecordPlace r3 = PlaceOfRecord(good, 3), r5 = PlaceOfRecord(good, 5),
                    r7 = PlaceOfRecord(good, 7);
  // The type byte comes right after the four-byte size word. Overwriting single bytes keeps the
  // length, so places computed from good hold in the damaged document too.
  document[r3.document + 4] = 0x20;
  document[r7.document + 4] = 0x20;
  // A BSON string value starts with a four-byte length, so the text itself begins 4 bytes after
  // the field's value.
  const size_t time_text = FirstFieldValue(good, r5.document) + 4;
  ASSERT_EQ(std::string(&good[time_text], &good[time_text] + 4), "2026") << "gpstime comes first";
  document[time_text] = 'x';
  const Bytes image = WithDocument(*one_, document);
  // The control run: the undamaged document goes through the same splice, so problems found later
  // come from the three edited bytes and not from WithDocument.
  ASSERT_EQ(bbk_report_count(Validate(WithDocument(*one_, good)).get()), 0u)
      << "the splice alone is no problem";

  struct Expected {
    int32_t area, code, record;
    size_t decoded_offset;
  };
  // A broken element is reported at its value, 4 + 1 + 8 = 13 bytes into the record's document,
  // while an unusable time is reported at the record's array element. That record 7 is expected as
  // well shows that checking goes on after a bad record.
  const Expected expected[] = {
      {BBK_AREA_DOCUMENT, BBK_PROBLEM_DOCUMENT_ELEMENT, 3, r3.document + 4 + 1 + sizeof("gpstime")},
      {BBK_AREA_RECORD, BBK_PROBLEM_RECORD_TIME, 5, r5.element},
      {BBK_AREA_DOCUMENT, BBK_PROBLEM_DOCUMENT_ELEMENT, 7, r7.document + 4 + 1 + sizeof("gpstime")},
  };
  const ReportPtr report = Validate(image);
  const std::vector<bbk_problem_t> problems = Problems(report.get());
  ASSERT_EQ(problems.size(), std::size(expected)) << Describe(problems);
  for (size_t i = 0; i < problems.size(); ++i) {
    SCOPED_TRACE(Describe({problems[i]}));
    EXPECT_EQ(problems[i].area, expected[i].area);
    EXPECT_EQ(problems[i].code, expected[i].code);
    EXPECT_EQ(problems[i].stream_index, 0);
    EXPECT_EQ(problems[i].record_index, expected[i].record);
    EXPECT_EQ(problems[i].decoded_offset, static_cast<int64_t>(expected[i].decoded_offset));
    EXPECT_EQ(problems[i].file_offset, -1) << "no file offset inside a gzip member";
  }
}

TEST_F(ValidateTest, OptionsLimitAndStop) {
  Bytes image = *one_;
  const Stream s1 = Directory(image)[0];
  // One stream byte goes and 20 zeros come. The first zero fills the gap, so 19 bytes lie beyond
  // the stream's end. With the separator set to 1 as well, there is more than one problem to
  // limit.
  image.resize(static_cast<size_t>(s1.offset + s1.size - 1));
  image.insert(image.end(), 20, 0);  // a truncated file would be one problem; this is more
  image[static_cast<size_t>(s1.offset - 1)] = 1;

  bbk_validate_options_t options = BBK_VALIDATE_OPTIONS_INIT;
  options.max_problems = 1;
  bbk_report_t* raw = nullptr;
  ASSERT_EQ(bbk_validate_image(image.data(), image.size(), &options, &raw, nullptr), BBK_OK);
  ReportPtr limited(raw);
  EXPECT_EQ(bbk_report_count(limited.get()), 1u);
  EXPECT_EQ(bbk_report_truncated(limited.get()), 1);
  options.max_problems = 0;  // the default
  ASSERT_EQ(bbk_validate_image(image.data(), image.size(), &options, &raw, nullptr), BBK_OK);
  // The raw pointer is reused for each call. That works because the report before it already
  // belongs to its own ReportPtr.
  ReportPtr all(raw);
  EXPECT_GT(bbk_report_count(all.get()), 1u) << Describe(Problems(all.get()));
  EXPECT_EQ(bbk_report_truncated(all.get()), 0);

  // The flag is set before the call, so the run has to end with BBK_STOPPED without depending on
  // timing.
  volatile uint8_t stop = 1;
  std::vector<double> fractions;
  options.stop_flag = &stop;
  // A lambda without captures converts to a plain C function pointer, so the vector reaches it
  // through progress_user.
  options.progress = [](double f, void* user) {
    static_cast<std::vector<double>*>(user)->push_back(f);
  };
  options.progress_user = &fractions;
  ASSERT_EQ(bbk_validate_image(one_->data(), one_->size(), &options, &raw, nullptr), BBK_STOPPED);
  ReportPtr stopped(raw);
  EXPECT_EQ(bbk_report_count(stopped.get()), 0u);
  stop = 0;
  ASSERT_EQ(bbk_validate_image(one_->data(), one_->size(), &options, &raw, nullptr), BBK_OK);
  ReportPtr finished(raw);
  ASSERT_FALSE(fractions.empty());
  // The vector is not cleared after the stopped run, so fractions reported there are part of this
  // ascending sequence too. Equal neighbours are allowed.
  for (size_t i = 1; i < fractions.size(); ++i) EXPECT_LE(fractions[i - 1], fractions[i]);
  EXPECT_EQ(fractions.back(), 1.0);
}

TEST_F(ValidateTest, FailuresToRunAreErrors) {
  bbk_report_t* out = nullptr;
  bbk_problem_t problem;
  bbk_validate_options_t small = BBK_VALIDATE_OPTIONS_INIT;
  // One byte below the real size is the nearest value that the struct_size check has to refuse.
  small.struct_size = sizeof(small) - 1;
  bbk_report_t* good = nullptr;
  ASSERT_EQ(bbk_validate_image(one_->data(), one_->size(), nullptr, &good, nullptr), BBK_OK);
  ReportPtr report(good);
  struct Case {
    const char* name;
    int code;
    // Takes the error pointer as its argument so that each call can be made twice, with an error
    // struct and with null, and must return the same code.
    std::function<int(bbk_error_t*)> call;
  };
  const std::string missing = dir_->File("missing.bbk");
  // The report in the index case comes from a good file and holds no problems, so index 0 is
  // already out of range.
  const Case cases[] = {
      {"NULL path", BBK_EINVAL,
       [&](bbk_error_t* e) { return bbk_validate_file(nullptr, nullptr, &out, e); }},
      {"NULL out", BBK_EINVAL,
       [&](bbk_error_t* e) { return bbk_validate_file(missing.c_str(), nullptr, nullptr, e); }},
      {"missing file", BBK_EIO,
       [&](bbk_error_t* e) { return bbk_validate_file(missing.c_str(), nullptr, &out, e); }},
      {"directory", BBK_EIO,
       [&](bbk_error_t* e) { return bbk_validate_file(dir_->path().c_str(), nullptr, &out, e); }},
      {"NULL bytes", BBK_EINVAL,
       [&](bbk_error_t* e) { return bbk_validate_image(nullptr, 1, nullptr, &out, e); }},
      {"options size", BBK_EINVAL,
       [&](bbk_error_t* e) {
         return bbk_validate_image(one_->data(), one_->size(), &small, &out, e);
       }},
      {"problem index", BBK_EINVAL,
       [&](bbk_error_t* e) { return bbk_report_problem(report.get(), 0, &problem, e); }},
      {"problem out", BBK_EINVAL,
       [&](bbk_error_t* e) { return bbk_report_problem(report.get(), 0, nullptr, e); }},
      {"NULL report", BBK_EINVAL,
       [&](bbk_error_t* e) { return bbk_report_problem(nullptr, 0, &problem, e); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bbk_error_t error;
    EXPECT_EQ(c.call(&error), c.code);
    EXPECT_EQ(error.code, c.code);
    EXPECT_STRNE(error.message, "");
    EXPECT_EQ(c.call(nullptr), c.code) << "the error is optional";
  }
  // The failing calls above share this one variable, so a single write to it by one of them would
  // show here.
  EXPECT_EQ(out, nullptr) << "out pointers are written only on success";
  EXPECT_EQ(bbk_report_count(nullptr), 0u);
  EXPECT_EQ(bbk_report_truncated(nullptr), 0);
  bbk_report_free(nullptr);
}

}  // namespace
