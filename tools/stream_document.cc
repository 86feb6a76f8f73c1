#include "tools/stream_document.h"

#include "platform/le_coding.h"
#include "document/bson_nesting.h"
#include "tools/diagnostics.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr int32_t kMinDocumentSize = 5;

}  // namespace

const char* RecordArrayName(StreamKind kind) { return kind == StreamKind::kSv ? "pinfo" : "bson"; }

bool StreamDocument::Load(const BlackBoxFile& file, int32_t index, std::string* error,
                          int64_t* offset) {
  *offset = 0;
  if (!IsBsonStorage(file.ziptype)) {
    *error = "storage type " + std::to_string(file.ziptype) + " holds no BSON document";
    return false;
  }
  TakeLibraryMessages();
  if (!file.ExtractStream(index, &bytes_, &length_)) {
    *error = WithLibraryReason("the stream cannot be decoded");
    return false;
  }
  if (length_ < kMinDocumentSize) {
    *error = "the stream decodes to " + std::to_string(length_) + " bytes, too few for a document";
    return false;
  }
  const int32_t declared = DecodeFixedInt32(bytes_.get());
  if (declared < kMinDocumentSize || declared > length_) {
    *error = "the document declares " + std::to_string(declared) + " bytes, the stream holds " +
             std::to_string(length_);
    return false;
  }
  if (!bson_init_static(&document_, bytes_.get(), static_cast<size_t>(declared))) {
    *offset = declared - 1;
    *error = "the document does not end in a NUL byte";
    return false;
  }
  // libbson validates by recursion, one call per level; a document nested
  // too deep is refused before it can exhaust the stack.
  uint32_t too_deep = 0;
  if (!IsNestingWithinLimit(DocumentBytes{bytes_.get(), static_cast<uint32_t>(declared)},
                            &too_deep)) {
    *offset = too_deep;
    *error = "the document nests deeper than the limit of " + std::to_string(kMaxNestingDepth) +
             " levels";
    return false;
  }
  size_t bad = 0;
  if (!bson_validate(&document_, BSON_VALIDATE_NONE, &bad)) {
    *offset = static_cast<int64_t>(bad);
    *error = "the document is damaged";
    return false;
  }
  return true;
}

}  // namespace tools
}  // namespace bbkconv
