// The library's dynamic symbol table holds exactly the exports, under their
// plain names.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <set>
#include <sstream>
#include <string>

namespace {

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
};

std::set<std::string> DefinedDynamicSymbols() {
  const std::string command = std::string("nm -D --defined-only ") + BBKCONV_LIBRARY_FILE;
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::set<std::string> names;
  if (!pipe) return names;
  char line[4096];
  while (std::fgets(line, sizeof(line), pipe.get()) != nullptr) {
    std::istringstream fields(line);
    std::string address, type, name;
    if (fields >> address >> type >> name) names.insert(name);
  }
  return names;
}

TEST(ExportedSymbols, ExactlyTheInterface) {
  EXPECT_EQ(DefinedDynamicSymbols(), kExports);
}

}  // namespace
