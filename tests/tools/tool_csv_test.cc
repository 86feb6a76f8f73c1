// bbkconv write --from-csv checks every field of its input, and the CSV set
// of export --all carries every record family and the header texts back
// into an equal file.
#include <bbkconv/bbk.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/recorder_day.h"
#include "tests/test_util.h"
#include "tests/tools/day_files.h"
#include "tests/tools/tool_runner.h"

namespace bbkconv_test {
namespace {

// Ends the tool's summary line whenever the input is refused; the tests pair it with a check that
// the output file does not exist.
constexpr char kNothingWritten[] = "; nothing written\n";

// Gives each test its own scratch directory and runs the tool with it. Tests compose a CSV text,
// pass it through WriteFrom, and judge the result by exit code, error text and the rows that
// ExportedRows reads back from out.bbk.
class ToolCsvTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.File(name); }
  ToolResult Run(const std::vector<std::string>& args) {
    return RunTool(args, dir_.path().string());
  }
  // Takes the text byte for byte, so line ends and a byte order mark in a test's string are part
  // of the input under test.
  void WriteText(const std::string& path, const std::string& text) {
    WriteFileBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
  }
  std::string ReadText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
  }
  // Writes csv as in.csv, then out.bbk from it.
  ToolResult WriteFrom(const std::string& csv) {
    // Both file names are the same on every call. A test that calls this repeatedly has to check
    // the exit code before ExportedRows, or it may read the file of an earlier call.
    WriteText(Path("in.csv"), csv);
    return Run({"write", "--from-csv", Path("in.csv"), Path("out.bbk")});
  }
  // The status CSV export of out.bbk.
  std::vector<std::string> ExportedRows() {
    const ToolResult r = Run({"export", Path("out.bbk"), "--format", "csv"});
    // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and so
    // only compile in void functions.
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return Lines(r.out);
  }

  LogCapture quiet_;
  ScratchDir dir_;
};

// Runs the bad rows twice: together, to show that the tool goes on after a bad line and reports
// them in file order, and then one by one, so that each is refused on its own account.
TEST_F(ToolCsvTest, RejectsEachBadLineWithItsColumnAndWritesNothing) {
  struct Case {
    const char* name;
    const char* row;
    const char* problem;  // after "FILE:LINE: "
  };
  // Several values sit just past a limit: 65536 is one above 16 bits, and 1e39 exceeds the largest
  // float, about 3.4e38. The decimal comma in "12,5" splits one voltage into two fields, which
  // makes six.
  const Case cases[] = {
      {"month 13", "2026-13-22 10:00:00,22.5,114,36,12.5",
       "column time: expected a calendar time YYYY-MM-DD HH:MM:SS, got '2026-13-22 10:00:00'"},
      {"the issue's time", "2026-13-45 99:99:99,22.5,114,36,12.5",
       "column time: expected a calendar time YYYY-MM-DD HH:MM:SS, got '2026-13-45 99:99:99'"},
      {"29 February of a common year", "2026-02-29 10:00:00,22.5,114,36,12.5",
       "column time: expected a calendar time YYYY-MM-DD HH:MM:SS, got '2026-02-29 10:00:00'"},
      {"hour 24", "2026-12-22 24:00:00,22.5,114,36,12.5",
       "column time: expected a calendar time YYYY-MM-DD HH:MM:SS, got '2026-12-22 24:00:00'"},
      {"latitude 95.5", "2026-12-22 10:00:00,95.5,114,36,12.5",
       "column latitude: expected a number from -90 to 90, got '95.5'"},
      {"longitude 200.25", "2026-12-22 10:00:00,22.5,200.25,36,12.5",
       "column longitude: expected a number from -180 to 180, got '200.25'"},
      {"speed above 16 bits", "2026-12-22 10:00:00,22.5,114,65536,12.5",
       "column speed: expected a whole number from 0 to 65535, got '65536'"},
      {"negative speed", "2026-12-22 10:00:00,22.5,114,-1,12.5",
       "column speed: expected a whole number from 0 to 65535, got '-1'"},
      {"one field too many", "2026-12-22 10:00:00,22.5,114,36,12,5",
       "column 6: expected no field; the row has 6 fields, the header 5"},
      {"voltage text", "2026-12-22 10:00:00,22.5,114,36,high",
       "column voltage: expected a number in single precision, got 'high'"},
      {"voltage beyond a float", "2026-12-22 10:00:00,22.5,114,36,1e39",
       "column voltage: expected a number in single precision, got '1e39'"},
      {"short row", "2026-12-22 10:00:00,22.5,114",
       "column speed: expected a field; the row has 3 fields, the header 5"},
  };
  // One CSV of every case, each on its own line after a good row.
  std::string csv =
      "time,latitude,longitude,speed,voltage\r\n2026-12-22 09:59:59,22.5,114,36,12\r\n";
  std::string expected;
  int line = 3;
  for (const Case& c : cases) {
    csv += std::string(c.row) + "\r\n";
    expected += Path("in.csv") + ":" + std::to_string(line++) + ": " + c.problem + "\n";
  }
  const ToolResult r = WriteFrom(csv);
  EXPECT_EQ(r.exit_code, 1);
  // Compares the whole error output, so an extra, missing or reordered message fails. Twelve
  // problems stay below the limit of twenty shown, so none is left out.
  EXPECT_EQ(r.err, expected + "bbkconv: " + std::to_string(std::size(cases)) + " problems" +
                       kNothingWritten);
  EXPECT_FALSE(FileExists(Path("out.bbk")));
  // Each case alone, so that no case hides behind another.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ToolResult one =
        WriteFrom("time,latitude,longitude,speed,voltage\n" + std::string(c.row));
    EXPECT_EQ(one.exit_code, 1);
    // Looks at the first error line only; the tool's summary follows it.
    EXPECT_EQ(Lines(one.err).front(), Path("in.csv") + ":2: " + c.problem);
  }
}

TEST_F(ToolCsvTest, ShowsTheFirstTwentyBadLines) {
  std::string csv = "time,speed\n";
  for (int i = 0; i < 25; ++i) csv += "2026-12-22 10:00:00,x\n";
  const ToolResult r = WriteFrom(csv);
  EXPECT_EQ(r.exit_code, 1);
  const std::vector<std::string> lines = Lines(r.err);
  // Twenty problems and one summary line.
  ASSERT_EQ(lines.size(), 21u) << r.err;
  EXPECT_EQ(lines[0], Path("in.csv") +
                          ":2: column speed: expected a whole number from 0 to "
                          "65535, got 'x'");
  EXPECT_EQ(lines[19].rfind(Path("in.csv") + ":21: ", 0), 0u) << lines[19];
  // The summary still counts all 25 problems, not just those shown.
  EXPECT_EQ(lines[20] + "\n",
            std::string("bbkconv: 25 problems, the first 20 shown") + kNothingWritten);
  EXPECT_FALSE(FileExists(Path("out.bbk")));
}

TEST_F(ToolCsvTest, AcceptsCrlfLineEndsAndAByteOrderMark) {
  // The quoted name in the first record contains a CRLF of its own. It is the same in both
  // variants, since only the ends of the records change below.
  const std::string rows[] = {"time,gpsValid,latitude,longitude,input1Name",
                              "2026-12-22 10:00:00,1,22.5,114,\"two\r\nlines\"",
                              "2026-12-22 10:00:01,1,22.5001,114.0001,"};
  std::string lf, crlf;
  for (const std::string& row : rows) {
    lf += row + "\n";
    crlf += row + "\r\n";
  }
  // The LF file without a mark sets the expected rows; the other three variants must export
  // exactly the same.
  ASSERT_EQ(WriteFrom(lf).exit_code, 0);
  const std::vector<std::string> expected = ExportedRows();
  ASSERT_EQ(expected.size(), 3u);
  // EF BB BF is the byte order mark in UTF-8. Were it not skipped, it would become part of the
  // first column's name and "time" would not be found.
  for (const std::string& csv : {crlf, "\xEF\xBB\xBF" + crlf, "\xEF\xBB\xBF" + lf}) {
    const ToolResult r = WriteFrom(csv);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(ExportedRows(), expected);
  }
}

TEST_F(ToolCsvTest, WithoutGpsValidAPositionIsValidWhereBothCoordinatesAreGiven) {
  const ToolResult r = WriteFrom(
      "time,latitude,longitude,speed\n"
      "2026-12-22 10:00:00,22.5,114,36\n"
      "2026-12-22 10:00:01,,,36\n"
      "2026-12-22 10:00:02,22.5002,,36\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::vector<std::string> rows = ExportedRows();
  // The header and three records: a row without a usable position is kept, not dropped.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].rfind("2026-12-22 10:00:00,1,22.5,114,0,36,", 0), 0u) << rows[1];
  EXPECT_EQ(rows[2].rfind("2026-12-22 10:00:01,0,0,0,", 0), 0u) << rows[2];
  // A latitude alone does not make a position: the 22.5002 given is not kept and both coordinates
  // export as 0.
  EXPECT_EQ(rows[3].rfind("2026-12-22 10:00:02,0,0,0,", 0), 0u) << rows[3];
  // Ties the help text to the behaviour checked above; the \n in the expected string is where the
  // help wraps its line.
  const ToolResult help = Run({"write", "--help"});
  EXPECT_NE(help.out.find("Without a gpsValid column a row's position is valid where it gives "
                          "both\nlatitude and longitude"),
            std::string::npos)
      << help.out;
}

// ---- The lossless CSV set --------------------------------------------

struct FileCloser {
  void operator()(bbk_file_t* f) const { bbk_file_close(f); }
};
struct CursorCloser {
  void operator()(bbk_cursor_t* c) const { bbk_cursor_close(c); }
};
using FilePtr = std::unique_ptr<bbk_file_t, FileCloser>;

// Returns null after recording a failure when the file does not open, so callers have to test the
// pointer before using it.
FilePtr Open(const std::string& path) {
  bbk_file_t* file = nullptr;
  bbk_error_t error;
  EXPECT_EQ(bbk_file_open(path.c_str(), &file, &error), BBK_OK) << path << ": " << error.message;
  return FilePtr(file);
}

// Every record of family, each as its struct's bytes; none when the file
// lacks the stream.
template <typename Record>
std::vector<std::string> ReadAll(const bbk_file_t* file, int family,
                                 int (*next)(bbk_cursor_t*, Record*, bbk_error_t*)) {
  std::vector<std::string> records;
  bbk_cursor_t* raw = nullptr;
  bbk_error_t error;
  const int opened = bbk_cursor_open(file, family, nullptr, nullptr, &raw, &error);
  // A missing stream is an ordinary result, as on a day without one of the bus families; other
  // failures to open are reported as test failures.
  if (opened == BBK_ENOTFOUND) return records;
  EXPECT_EQ(opened, BBK_OK) << error.message;
  std::unique_ptr<bbk_cursor_t, CursorCloser> cursor(raw);
  Record record;
  // The cursor is null when opening failed, and the loop is then skipped. Any code other than
  // BBK_OK ends the reading.
  while (cursor && next(cursor.get(), &record, &error) == BBK_OK) {
    // Keeping the struct's raw bytes lets one comparison cover every field of any record type,
    // with no list of fields to maintain.
    records.emplace_back(reinterpret_cast<const char*>(&record), sizeof(record));
  }
  return records;
}

// The records of each family the CSV set holds, and the header's texts.
std::vector<std::vector<std::string>> FamiliesOf(const std::string& path) {
  const FilePtr file = Open(path);
  // The empty result then fails the caller's check on the number of families, before anything is
  // indexed.
  if (!file) return {};
  const bbk_file_t* f = file.get();
  bbk_header_t h{};
  EXPECT_EQ(bbk_file_header(f, &h, nullptr), BBK_OK);
  // The order matters to the test below: index 2 is device_cmp, and the input names start at index
  // 6, so index 8 is the third input.
  std::vector<std::string> header = {h.terminal_id, h.date,       h.device_cmp,
                                     h.device_lce,  h.device_dbv, h.device_dmcu};
  for (const char* name : h.input_names) header.push_back(name);
  return {header,
          ReadAll(f, BBK_RECORDS_STATUS, &bbk_cursor_next_status),
          ReadAll(f, BBK_RECORDS_ALARM, &bbk_cursor_next_alarm),
          ReadAll(f, BBK_RECORDS_TRANSIT_BUS, &bbk_cursor_next_transit_bus),
          ReadAll(f, BBK_RECORDS_CAR_BUS, &bbk_cursor_next_car_bus),
          ReadAll(f, BBK_RECORDS_OBD, &bbk_cursor_next_obd),
          ReadAll(f, BBK_RECORDS_PERSONNEL, &bbk_cursor_next_personnel),
          ReadAll(f, BBK_RECORDS_STATUS_CAMERA_EVENT, &bbk_cursor_next_camera_event)};
}

// Labels for failure messages, in the order in which FamiliesOf returns its lists; both have to
// change together.
constexpr const char* kFamilyNames[] = {"header",  "status", "alarms",    "transit bus",
                                        "car bus", "OBD",    "personnel", "camera events"};

// Exports a day to a CSV set, writes a new file from that set, and compares the two files family
// by family, once for each kind of bus record.
TEST_F(ToolCsvTest, TheCsvSetWritesBackEveryFamilyRecordForRecord) {
  // An hour with every family; the writers store car-bus records in place
  // of transit-bus ones, so a second day has transit buses only.
  RecorderDay with_car = RecorderDay::Make({3600, 10, 0, 60, 24, 4});
  std::strcpy(with_car.info.cmp, "CMP-1");
  // Quotes and a comma force the CSV writer to quote and escape this text, and the reader to undo
  // it.
  std::strcpy(with_car.info.dbv, "DBV \"quoted\", with comma");
  std::strcpy(with_car.info.inputNames[2], "door");
  // Copied after the header texts are set, so both days carry them.
  RecorderDay with_transit = with_car;
  with_transit.car.clear();
  const RecorderDay* days[] = {&with_car, &with_transit};
  for (const RecorderDay* day : days) {
    SCOPED_TRACE(day == &with_car ? "car bus" : "transit bus");
    ASSERT_TRUE(day->WriteFull(Path("day.bbk")));
    const ToolResult e =
        Run({"export", Path("day.bbk"), "--format", "csv", "--all", "-o", Path("set")});
    ASSERT_EQ(e.exit_code, 0) << e.err;
    const ToolResult w = Run({"write", "--from-csv", Path("set"), Path("back.bbk")});
    ASSERT_EQ(w.exit_code, 0) << w.err;
    const auto original = FamiliesOf(Path("day.bbk"));
    const auto back = FamiliesOf(Path("back.bbk"));
    // Makes sure that every index used below exists.
    ASSERT_EQ(original.size(), std::size(kFamilyNames));
    ASSERT_EQ(back.size(), original.size());
    for (size_t i = 0; i < original.size(); ++i) {
      SCOPED_TRACE(kFamilyNames[i]);
      // Each day stores only one of the two bus families, so an empty list is allowed here. The
      // families outside this pair must hold records, or two empty lists would pass as equal.
      const bool bus = i == 3 || i == 4;
      if (!bus) {
        EXPECT_FALSE(original[i].empty());
      }
      // ASSERT, because the loop below indexes back by the original's record count.
      ASSERT_EQ(back[i].size(), original[i].size());
      for (size_t r = 0; r < original[i].size(); ++r) {
        // Comparing inside EXPECT_TRUE makes a failure name the record's index instead of printing
        // the raw bytes of two structs.
        EXPECT_TRUE(back[i][r] == original[i][r]) << "record " << r;
      }
    }
    // Checks that the bus family this pass is about was really stored: index 4 for car bus, 3 for
    // transit bus.
    EXPECT_FALSE(original[day == &with_car ? 4 : 3].empty());
    // Fixed values for the first file: if its writer had dropped the texts, both files would lack
    // them and still compare equal.
    EXPECT_EQ(original[0][2], "CMP-1");
    EXPECT_EQ(original[0][8], "door");
  }
}

// Spoils two files of an otherwise good set and expects both to be reported in a single run, each
// under its own path and with its own line count.
TEST_F(ToolCsvTest, TheCsvSetNamesTheFileOfEachBadLine) {
  ASSERT_TRUE(RecorderDay::Make({600, 10, 0, 60, 8, 4}).WriteFull(Path("day.bbk")));
  ASSERT_EQ(
      Run({"export", Path("day.bbk"), "--format", "csv", "--all", "-o", Path("set")}).exit_code, 0);
  // The second 60 is one past the last valid one. The start time is valid, so the message has to
  // name the column end.
  WriteText(Path("set/alarms.csv"),
            "start,end,text,type\r\n2026-12-22 10:00:00,2026-12-22 10:00:60,x,1\r\n");
  // 2147483648 is one above the largest signed 32-bit number.
  WriteText(Path("set/personnel.csv"), "time,kind\r\n2026-12-22 10:00:00,2147483648\r\n");
  const ToolResult r = Run({"write", "--from-csv", Path("set"), Path("back.bbk")});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.err, Path("set/alarms.csv") +
                       ":2: column end: expected a calendar time YYYY-MM-DD HH:MM:SS[.mmm], got "
                       "'2026-12-22 10:00:60'\n" +
                       Path("set/personnel.csv") +
                       ":2: column kind: expected a whole number from -2147483648 to 2147483647, "
                       "got '2147483648'\nbbkconv: 2 problems" +
                       kNothingWritten);
  EXPECT_FALSE(FileExists(Path("back.bbk")));
}

}  // namespace
}  // namespace bbkconv_test
