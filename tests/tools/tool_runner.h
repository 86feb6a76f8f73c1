// Runs the built bbkconv tool as a child process and collects what it
// printed, and runs the independent readers (gpsbabel, ogrinfo) the export
// tests compare with.
#ifndef BBKCONV_TESTS_TOOLS_TOOL_RUNNER_H_
#define BBKCONV_TESTS_TOOLS_TOOL_RUNNER_H_

#include <string>
#include <vector>

namespace bbkconv_test {

struct ToolResult {
  int exit_code = -1;  // -1 when the child did not exit normally
  std::string out;
  std::string err;
};

// Runs program with args, standard input from stdin_path (empty:
// /dev/null), in scratch (which receives the captured output files).
ToolResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                      const std::string& scratch, const std::string& stdin_path = "");

// Runs the bbkconv tool under test.
ToolResult RunTool(const std::vector<std::string>& args, const std::string& scratch,
                   const std::string& stdin_path = "");

// The path of name on PATH, or empty when it is not installed.
std::string FindOnPath(const std::string& name);

// The lines of text, without their line ends.
std::vector<std::string> Lines(const std::string& text);

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_TOOLS_TOOL_RUNNER_H_
