/*
 * Decodes one stream of a file and views the bytes as a BSON document, after checking storage
 * type, size, declared length, final NUL, nesting and structure. Later checks rely on earlier
 * ones, so their order matters. A failure gives a message and a byte offset, which is zero unless
 * the fault has a known place. The document points into the decoded buffer, which must therefore
 * live as long as it does.
 */
#include "stream_document.h"

#include <limits>

#include "bson_nesting.h"
#include "diagnostics.h"

namespace bbkconv {
namespace tools {
namespace {

// An empty BSON document: the four-byte size and the closing NUL.
constexpr int32_t kMinDocumentSize = 5;

// The document's size word, little-endian, byte by byte.
int32_t DeclaredSize(const uint8_t* bytes) {
  // Each byte is widened before the shift, as shifting into the sign bit of an int must be
  // avoided. A size with its top bit set comes out negative, and Load refuses it as below the
  // minimum.
  const uint32_t word = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                        static_cast<uint32_t>(bytes[2]) << 16 |
                        static_cast<uint32_t>(bytes[3]) << 24;
  return static_cast<int32_t>(word);
}

}  // namespace

const char* RecordArrayName(int32_t kind) { return kind == kStreamKindSv ? "pinfo" : "bson"; }

bool StreamDocument::Load(const DayFile& file, int32_t index, std::string* error, int64_t* offset) {
  *offset = 0;
  const int32_t storage = file.stream(index).storage_type;
  if (!IsBsonStorage(storage)) {
    *error = "storage type " + std::to_string(storage) + " holds no BSON document";
    return false;
  }
  TakeLibraryMessages();
  size_t size = 0;
  bbk_error_t failure;
  if (!file.ReadStream(index, &bytes_, &size, &failure)) {
    *error = WithLibraryReason("the stream cannot be decoded");
    return false;
  }
  // The library decodes no stream larger than a document may be.
  length_ = size > static_cast<size_t>(std::numeric_limits<int32_t>::max())
                ? std::numeric_limits<int32_t>::max()
                : static_cast<int32_t>(size);
  // This also makes sure that the four bytes DeclaredSize reads are there.
  if (length_ < kMinDocumentSize) {
    *error = "the stream decodes to " + std::to_string(length_) + " bytes, too few for a document";
    return false;
  }
  const int32_t declared = DeclaredSize(bytes_.get());
  // A stream may be longer than its document: with 120 bytes decoded and 100 declared, only the
  // first 100 are viewed.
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
  uint32_t too_deep = 0;
  // Must come before bson_validate, which recurses into nested documents and could exhaust the
  // stack on very deep ones.
  if (!IsNestingWithinLimit(&document_, &too_deep)) {
    *offset = too_deep;
    *error = "the document nests deeper than the limit of " + std::to_string(kMaxNestingDepth) +
             " levels";
    return false;
  }
  size_t bad = 0;
  // With no flags set only the structure is checked, not extra rules such as those for key names.
  if (!bson_validate(&document_, BSON_VALIDATE_NONE, &bad)) {
    *offset = static_cast<int64_t>(bad);
    *error = "the document is damaged";
    return false;
  }
  return true;
}

}  // namespace tools
}  // namespace bbkconv
