// One stream of a loaded file as a BSON document, for the subcommands that
// look at documents themselves (dump and validate).
#ifndef BBKCONV_TOOLS_STREAM_DOCUMENT_H_
#define BBKCONV_TOOLS_STREAM_DOCUMENT_H_

#include <bson/bson.h>

#include <cstdint>
#include <memory>
#include <string>

#include "container/black_box_file.h"

namespace bbkconv {
namespace tools {

// The decoded bytes of one stream and the document they hold.
class StreamDocument {
 public:
  StreamDocument() = default;
  StreamDocument(const StreamDocument&) = delete;
  StreamDocument& operator=(const StreamDocument&) = delete;

  // Decodes stream index of file with the library's container reader and
  // checks, trusting no size, that the bytes hold a well-formed document
  // nested no deeper than kMaxNestingDepth (100) levels
  // (reading/bson_nesting.h), so that libbson's recursive readers may take
  // it. False, with *error set and *offset the byte offset of the problem in
  // the decoded stream, otherwise.
  bool Load(const BlackBoxFile& file, int32_t index, std::string* error, int64_t* offset);

  const bson_t* document() const { return &document_; }
  int32_t decoded_length() const { return length_; }

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  int32_t length_ = 0;
  bson_t document_;
};

// The name of the array that holds a stream's records: "pinfo" for an SV
// stream, else "bson".
const char* RecordArrayName(StreamKind kind);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_STREAM_DOCUMENT_H_
