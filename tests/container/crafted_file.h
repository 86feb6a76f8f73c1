// A tiny builder of black-box files for the container tests: header text
// and bytes are laid out by hand, so a test can damage any of them.
#ifndef BBKCONV_TESTS_CONTAINER_CRAFTED_FILE_H_
#define BBKCONV_TESTS_CONTAINER_CRAFTED_FILE_H_

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "container/directory.h"

namespace bbkconv_test {

std::vector<uint8_t> BytesOf(const std::string& text);
// size bytes of a fixed pattern that depends on seed.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed);
// payload as one gzip member, made by the library's compressor.
std::vector<uint8_t> GzipMember(const std::vector<uint8_t>& payload);

// file := header_text NUL* (up to area) separator body
// An area below the text's length gives no padding (the 1.0.0 layout).
std::vector<uint8_t> CraftFile(const std::string& header_text, size_t area,
                               const std::vector<uint8_t>& body);

// The header text of a version 1.0.0 file.
std::string SingleStreamHeader(int32_t ziptype, int64_t assize, int64_t bsize);

struct CraftedStream {
  std::vector<uint8_t> stored;  // the bytes the file holds
  int64_t bsize = 0;
  int32_t kind = 1;
  std::string bwc;  // written in the entry when write_bwc is set
};

CraftedStream Stream(const std::vector<uint8_t>& stored, int64_t bsize, int32_t kind = 1,
                     const std::string& bwc = "");

struct DirectoryLayout {
  std::string version = "1.0.2";
  int32_t ziptype = 5;
  std::vector<CraftedStream> streams;
  Json::Value top = Json::Value(Json::objectValue);  // other top-level keys
  size_t area = 0;                                   // 0: 360 + 120 * number of streams
  bool write_bwc = false;
  std::vector<uint8_t> trailing;  // bytes after the last stream
};

// A directory file whose "flow" names every stream at its true position.
std::vector<uint8_t> BuildDirectoryFile(const DirectoryLayout& layout);

// Expects the two directories to hold the same entries, field by field.
void ExpectSameDirectory(const bbkconv::Directory& actual, const bbkconv::Directory& expected);

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_CONTAINER_CRAFTED_FILE_H_
