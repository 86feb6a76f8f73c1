// A host program for the debug-output tests: it links only the shared library
// and makes the library log by reading a file that does not exist, three times:
//   debug_output_host MISSING_FILE VALUE
// first with the sink chosen when the library loaded, then with its own
// handler, which copies each line to standard output, and last after setting
// BBKCONV_DEBUG to VALUE ("-" removes it) and restoring the default sink.
#include <bbkconv/bbkconv.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void CopyToStandardOutput(const char* text) { std::fputs(text, stdout); }

void ReadMissing(const std::string& path) {
  std::vector<StatusRecord> status;
  ConvertJsonFileToBBkStruct(path, &status, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string missing = argv[1];
  ReadMissing(missing);
  SetDebugOutputHandler(&CopyToStandardOutput);
  ReadMissing(missing);
  if (std::strcmp(argv[2], "-") == 0) {
    unsetenv("BBKCONV_DEBUG");
  } else {
    setenv("BBKCONV_DEBUG", argv[2], 1);
  }
  SetDebugOutputHandler(nullptr);
  ReadMissing(missing);
  return 0;
}
