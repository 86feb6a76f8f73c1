#include "writing/header_from_stream.h"

#include <algorithm>
#include <memory>
#include <new>

#include "container/file_format.h"
#include "container/gzip_codec.h"
#include "document/bson_view.h"
#include "platform/log_line.h"
#include "records/header_texts_decoder.h"

namespace bbkconv {
namespace {

constexpr char kReadBufferFailed[] = "Read bson buffer failed!";
constexpr char kMemoryNotEnough[] = "Memory not enough!";

StreamHeader NoMemory() {
  LogLine(kMemoryNotEnough);
  return StreamHeader::kNoMemory;
}

}  // namespace

StreamHeader HeaderFromStream(const uint8_t* stream, int32_t length, bool compressed,
                              uint32_t decoded_size, HeaderInfo* info) {
  const uint8_t* document = stream;
  int64_t held = length;
  std::unique_ptr<uint8_t[]> extracted;
  if (compressed) {
    // No document a reader loads is larger than this, so a larger capacity
    // would only hold bytes that are never read.
    uint32_t capacity = std::min(decoded_size, kMaxStreamDocumentSize);
    extracted.reset(new (std::nothrow) uint8_t[capacity]);
    if (extracted == nullptr) return NoMemory();
    bool out_of_memory = false;
    if (!GzipExtract(stream, static_cast<uint32_t>(length), extracted.get(), &capacity,
                     &out_of_memory)) {
      return out_of_memory ? NoMemory() : StreamHeader::kUnreadable;
    }
    document = extracted.get();
    held = capacity;
  }
  // The size check comes first: only then is the declared size known to lie
  // within the held bytes.
  if (!IsDocumentWithin(document, held) || !IsValidDeclaredSize(DeclaredSize(document))) {
    LogLine(kReadBufferFailed);
    return StreamHeader::kUnreadable;
  }
  DecodeHeaderTexts(DocumentBytes{document, static_cast<uint32_t>(DeclaredSize(document))}, info);
  return StreamHeader::kRead;
}

}  // namespace bbkconv
