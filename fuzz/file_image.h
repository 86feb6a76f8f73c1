// A black-box file image taken apart into its header and its streams, and
// put together again with every size and position recomputed. The fuzzers'
// mutators and the seed generator use it to change a stream's document and
// still produce a file whose directory names where the streams are.
#ifndef BBKCONV_FUZZ_FILE_IMAGE_H_
#define BBKCONV_FUZZ_FILE_IMAGE_H_

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bbkconv_fuzz {

struct ImageStream {
  std::vector<uint8_t> stored;  // the bytes as they stand in the file
  int32_t decoded_size = 0;     // "bsize"
};

struct FileImage {
  Json::Value header;
  bool has_directory = false;  // every version but 1.0.0
  int32_t ziptype = 0;
  std::vector<ImageStream> streams;  // in directory order
};

// Splits size bytes into header and streams. False when the header is not
// a JSON object or a stream lies outside the bytes.
bool ParseFileImage(const uint8_t* data, size_t size, FileImage* image);

// The file for image: header text, padding, separator, streams. Sets
// "assize", "bsize", "spos" and "epos" (version 1.0.0: the top-level
// "assize" and "bsize") from the streams.
std::vector<uint8_t> BuildFileImage(FileImage* image);

// The document inside a stored stream of storage type ziptype, of at most
// max_size bytes. False when it cannot be decoded.
bool DecodeStored(int32_t ziptype, const std::vector<uint8_t>& stored, size_t max_size,
                  std::vector<uint8_t>* decoded);
// The stored form of a document for storage type ziptype.
std::vector<uint8_t> EncodeStored(int32_t ziptype, const std::vector<uint8_t>& decoded);

}  // namespace bbkconv_fuzz

#endif  // BBKCONV_FUZZ_FILE_IMAGE_H_
