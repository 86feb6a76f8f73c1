// The floor of the library's own dependencies: the same stream documents
// built directly with libbson and compressed with zlib at the library's
// settings (the write floor), and a stream inflated and walked element by
// element with libbson's iterator, every value read (the read floor).
#ifndef BBKCONV_BENCH_DEPENDENCY_FLOOR_H_
#define BBKCONV_BENCH_DEPENDENCY_FLOOR_H_

#include <bson/bson.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/day_generator.h"

namespace bbkconv_bench {

// Which write export's main stream a floor document stands for.
enum class StreamShape {
  kFullWriter,    // ConvertBBKStructToBsonFile_BWC: vehicle-bus group, the
                  // alarm and obd arrays in the first document
  kStatusWriter,  // ConvertBBKStructToBsonFile: an "alarm" object per document
};

// A finished document that frees itself.
class FloorDocument {
 public:
  FloorDocument() { bson_init(&doc_); }
  ~FloorDocument() { bson_destroy(&doc_); }
  FloorDocument(const FloorDocument&) = delete;
  FloorDocument& operator=(const FloorDocument&) = delete;
  bson_t* get() { return &doc_; }
  const uint8_t* data() const { return bson_get_data(&doc_); }
  uint32_t size() const { return doc_.len; }

 private:
  bson_t doc_;
};

// {"bson": [status documents...]} for days in the given shape.
void BuildFloorDocument(const RecorderDays& days, StreamShape shape, FloorDocument* doc);

// One gzip member at level -1, method 8, window bits 31, memory level 8,
// strategy 0; empty on failure.
std::vector<uint8_t> GzipAtLibrarySettings(const uint8_t* data, uint32_t size);
// Inflates one gzip member into exactly size bytes; false on failure.
bool Gunzip(const uint8_t* data, size_t length, uint8_t* out, uint32_t size);
bool Gunzip(const uint8_t* data, size_t length, std::vector<uint8_t>* out, uint32_t size);

// The whole write floor: build, compress, and write a file of a header area
// of header_bytes zero bytes followed by the compressed stream. Returns the
// compressed size, 0 on failure.
size_t WriteFloorFile(const RecorderDays& days, StreamShape shape, size_t header_bytes,
                      const std::string& path);

// Where a file's main stream lies.
struct StreamLocation {
  size_t offset = 0;     // of the gzip member in the file
  size_t stored = 0;     // its length
  uint32_t decoded = 0;  // the size of the document it holds
};
// Reads the location of stream 0 from a file's header ("flow"); false when
// the header cannot be read.
bool LocateMainStream(const std::string& path, StreamLocation* where);

// What the read floor saw.
struct WalkTotals {
  uint64_t elements = 0;  // every element at every depth
  uint64_t items = 0;     // the elements of the top-level "bson" array
  double checksum = 0.0;  // of every value read
};
// The whole read floor: reads the file, inflates the stream at where and
// walks every element of it. false on failure.
bool ReadFloor(const std::string& path, const StreamLocation& where, WalkTotals* totals);

}  // namespace bbkconv_bench

#endif  // BBKCONV_BENCH_DEPENDENCY_FLOOR_H_
