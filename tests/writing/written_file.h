// A black-box file of a directory version taken apart independently of the
// library: header text and value, padding, separator, and each stream found
// through its directory entry and inflated.
#ifndef BBKCONV_TESTS_WRITING_WRITTEN_FILE_H_
#define BBKCONV_TESTS_WRITING_WRITTEN_FILE_H_

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bbkconv_test {

struct WrittenStream {
  Json::Value entry;              // its "flow" entry
  std::vector<uint8_t> document;  // the inflated stream
};

struct WrittenFile {
  std::vector<uint8_t> bytes;
  std::string header_text;
  Json::Value header;  // without "flow"
  std::vector<WrittenStream> streams;
};

// Success when path holds a file whose header text is followed by NULs up to
// header_area, the separator byte, and the streams of "flow" back to back to
// the end of the file, each entry's "spos", "epos", "assize" and "bsize"
// telling the truth and each stream a gzip member.
::testing::AssertionResult TakeApartFile(const std::string& path, size_t header_area,
                                         WrittenFile* file);

// The header value of a JSON text, for comparing headers.
Json::Value ParseJson(const std::string& text);

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_WRITING_WRITTEN_FILE_H_
