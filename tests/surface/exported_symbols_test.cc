// The library's dynamic symbol table holds exactly the exports, under their
// plain names, each in the version node of the ABI that added it: BBKCONV_1.0
// for the first, BBKCONV_1.1 for the analyses, BBKCONV_1.2 for the writer's
// thread count, BBKCONV_1.3 for the cursor of several families and the
// analysis builder.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

// Inspects the built library from outside: it runs nm on the file and compares the symbols found
// with a set assembled from the lists below. Each list of names is paired with a version node
// constant, and the test joins the two into the form nm prints. The comparison covers whole sets,
// so a missing export, an extra one and one in the wrong node all fail. A new export therefore
// needs its name in the list of its node, and a new node needs a constant, a list and a place in
// the test's initial set.
const std::set<std::string> kExports = {
    "ConvertBBKStructToBsonFile",
    "ConvertBBKStructToBsonFileEx",
    "ConvertBBKStructToBsonFileEx1",
    "ConvertBBKStructToBsonFileEx2",
    "ConvertBBKStructToBsonFile_BWC",
    "ConvertBBKStructToBsonFile_Ex",
    "ConvertBWCStructToBsonFile",
    "CreateBson",
    "ConvertJsonBuffToBBkStruct",
    "ConvertJsonFileBuffToBBkStruct",
    "ConvertJsonFileToBBkStruct",
    "ConvertJsonFileToBBkStructEx",
    "ConvertJsonFileToBwcStruct",
    "ConvertJsonFileBuffToBwcStruct",
    "ConvertJsonBuffToBwcStruct",
    "ConvertJsonFileBuffToALLBwc",
    "MergeJsonFileExBBkStruct",
    "SaveJsonFileBuffToBsonFile",
    "SaveJsonBuffToBsonFile",
    "SaveJsonBuffToBsonFileEx",
    "getBBKinfo",
    "getSVBBKinfo",
    "getBwcEventList",
    "getJsonFileBWCinfo",
    "getJsonFileBuffBWCinfo",
    "ConvertJsonBuffToBlackBoxStruct",
    "SetDebugOutputHandler",
    // The C interface, include/bbkconv/bbk.h.
    "bbk_code_string",
    "bbk_version_string",
    "bbk_version_number",
    "bbk_free",
    "bbk_file_open",
    "bbk_file_open_image",
    "bbk_file_close",
    "bbk_file_header",
    "bbk_file_stream_info",
    "bbk_file_read_stream",
    "bbk_time_to_seconds",
    "bbk_output_open",
    "bbk_output_write",
    "bbk_output_commit",
    "bbk_output_close",
    "bbk_status_cursor_open",
    "bbk_status_cursor_next",
    "bbk_status_cursor_close",
    "bbk_validate_file",
    "bbk_validate_image",
    "bbk_report_count",
    "bbk_report_problem",
    "bbk_report_truncated",
    "bbk_report_free",
    "bbk_writer_open",
    "bbk_writer_set_header",
    "bbk_writer_add_status",
    "bbk_writer_add_alarm",
    "bbk_writer_add_transit",
    "bbk_writer_add_car",
    "bbk_writer_add_obd",
    "bbk_writer_add_personnel",
    "bbk_writer_add_camera_event",
    "bbk_writer_finish",
    "bbk_writer_close",
    "bbk_file_replace_stream",
    "bbk_merge_files",
    "bbk_salvage_file",
    "bbk_cursor_open",
    "bbk_cursor_family",
    "bbk_cursor_next_status",
    "bbk_cursor_next_alarm",
    "bbk_cursor_next_transit_bus",
    "bbk_cursor_next_car_bus",
    "bbk_cursor_next_obd",
    "bbk_cursor_next_personnel",
    "bbk_cursor_next_camera_status",
    "bbk_cursor_next_camera_event",
    "bbk_cursor_close",
};

// The analyses, include/bbkconv/bbk_analytics.h.
const std::set<std::string> kAnalysisExports = {
    "bbk_analyze_file",
    "bbk_analyze_samples",
    "bbk_analysis_free",
    "bbk_analysis_trip_count",
    "bbk_analysis_stop_count",
    "bbk_analysis_day_count",
    "bbk_analysis_alarm_tally_count",
    "bbk_analysis_alarm_episode_count",
    "bbk_analysis_point_count",
    "bbk_analysis_trip",
    "bbk_analysis_stop",
    "bbk_analysis_day",
    "bbk_analysis_alarm_tally",
    "bbk_analysis_alarm_episode",
    "bbk_analysis_point",
    "bbk_alarm_type_name",
    "bbk_analysis_utc_seconds",
};

// Each node string serves twice in the test, as the suffix of its exports and as an expected
// symbol in its own right.
constexpr char kVersionNode[] = "BBKCONV_1.0";
constexpr char kAnalysisVersionNode[] = "BBKCONV_1.1";
constexpr char kThreadsVersionNode[] = "BBKCONV_1.2";
// A name should stay with the node it was released under: programs already linked ask for the name
// and node together, and would not find it after a move.
const std::set<std::string> kThreadsExports = {"bbk_writer_set_threads"};
constexpr char kOnePassVersionNode[] = "BBKCONV_1.3";
const std::set<std::string> kOnePassExports = {
    "bbk_cursor_open_families", "bbk_cursor_next_record",      "bbk_analysis_builder_open",
    "bbk_analysis_builder_add", "bbk_analysis_builder_finish", "bbk_analysis_builder_free"};
constexpr char kLayoutVersionNode[] = "BBKCONV_1.4";
const std::set<std::string> kLayoutExports = {"bbk_writer_set_layout"};

// The defined dynamic symbols as nm lists them: "name@@node" for a versioned
// symbol, and the node itself as an absolute symbol.
std::set<std::string> DefinedDynamicSymbols() {
  // The -D option reads the dynamic table, which the loader uses, and --defined-only leaves out
  // symbols the library merely imports.
  const std::string command = std::string("nm -D --defined-only ") + BBKCONV_LIBRARY_FILE;
  // The deleter closes the pipe on each return path, and unique_ptr skips it when popen gave null.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::set<std::string> names;
  // An empty set can't equal the expected one, so a failed popen shows up as a test failure. The
  // same happens when nm can't run and prints nothing to the pipe.
  if (!pipe) return names;
  char line[4096];
  while (std::fgets(line, sizeof(line), pipe.get()) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    // A line needs three fields to count. From "0000000000001a20 T CreateBson@@BBKCONV_1.0" only
    // the last is kept, so the address and the symbol type play no part in the comparison.
    if (fields >> address >> type >> name) names.insert(name);
  }
  return names;
}

TEST(ExportedSymbols, ExactlyTheInterfaceInItsVersionNode) {
  // Without the nodes themselves in the set, the comparison would fail on the absolute symbols nm
  // lists for them.
  std::set<std::string> expected = {kVersionNode, kAnalysisVersionNode, kThreadsVersionNode,
                                    kOnePassVersionNode, kLayoutVersionNode};
  // The double @ marks a default version, the one new links bind to. A symbol exported only as an
  // older version is printed with a single @ and would not match.
  for (const std::string& name : kExports) expected.insert(name + "@@" + kVersionNode);
  for (const std::string& name : kAnalysisExports)
    expected.insert(name + "@@" + kAnalysisVersionNode);
  for (const std::string& name : kThreadsExports)
    expected.insert(name + "@@" + kThreadsVersionNode);
  for (const std::string& name : kOnePassExports)
    expected.insert(name + "@@" + kOnePassVersionNode);
  for (const std::string& name : kLayoutExports) expected.insert(name + "@@" + kLayoutVersionNode);
  // Both sides are ordered sets, so the order in which nm lists the symbols doesn't matter.
  EXPECT_EQ(DefinedDynamicSymbols(), expected);
}

}  // namespace
