/*
 * Turns the bytes of a damaged file into a list of streams and, for each, the stored bytes to
 * write. ReadSalvageHeader runs first: it fills a directory from the header, or makes a single
 * entry for a version 1.0.0 file, and settles the storage type. SalvageStream then takes one entry
 * at a time, limits it to the bytes present, inflates it if needed and has SalvageStreamDocument
 * rebuild the document. An intact stream is passed on as a pointer into the file's bytes, while a
 * damaged one that still has records is stored anew in its own buffer.
 */
#include "capi/salvage_streams.h"

#include <algorithm>
#include <new>

#include "capi/salvage_document.h"
#include "container/file_format.h"
#include "container/format_version.h"
#include "container/gzip_codec.h"
#include "container/header_reader.h"

namespace bbkconv {
namespace {

const char* RecordArrayName(StreamKind kind) { return kind == StreamKind::kSv ? "pinfo" : "bson"; }

bool IsSalvageableStorage(int32_t ziptype) {
  return ziptype == kStorageRawBson || ziptype == kStorageGzipBson;
}

// The one stream of a version 1.0.0 file lies right after the header's NUL.
bool ReadSingleStream(const Json::Value& value, int64_t start, SalvageHeader* header) {
  // Only the storage type can make this fail. Sizes go through Int32OrZero, and a stored size of
  // zero or less later counts as no bytes held.
  if (!ReadInt32(Member(value, "ziptype"), &header->ziptype)) return false;
  StreamEntry entry;
  entry.decoded_size = Int32OrZero(Member(value, "bsize"));
  // A raw stream is read with its decoded size, as readers read it.
  entry.stored_size =
      IsRawStorage(header->ziptype) ? entry.decoded_size : Int32OrZero(Member(value, "assize"));
  entry.offset = static_cast<int32_t>(start);
  entry.end = entry.offset + std::max<int32_t>(entry.stored_size, 0);
  header->directory.Add(entry);
  return true;
}

// The stored bytes of entry that lie in the file; *whole when all do.
size_t HeldStoredBytes(const StreamEntry& entry, size_t size, bool* whole) {
  *whole = false;
  // The tests on the signed fields come first, so the casts below see positive values only. With
  // 1000 bytes in the file, offset 900 and a stored size of 300, the result is 100 and *whole is
  // false.
  if (entry.offset <= 0 || static_cast<size_t>(entry.offset) >= size || entry.stored_size <= 0) {
    return 0;
  }
  const size_t available = size - static_cast<size_t>(entry.offset);
  const size_t declared = static_cast<size_t>(entry.stored_size);
  *whole = declared <= available;
  return std::min(declared, available);
}

// Stores a rebuilt document as the storage type says.
CStatus StoreRebuilt(std::vector<uint8_t> document, int32_t ziptype, int level,
                     SalvagedStream* out) {
  out->decoded_size = static_cast<uint32_t>(document.size());
  if (ziptype == kStorageRawBson) {
    out->rebuilt = std::move(document);
  } else {
    // Room for a member of data that deflate cannot shrink, with its framing.
    uint32_t capacity = out->decoded_size + out->decoded_size / 8 + 1024;
    // A document of 8000 bytes gets 8000 + 1000 + 1024 = 10024 bytes of room. The compressor sets
    // capacity to the length it used, and the buffer is then cut to that.
    out->rebuilt.resize(capacity);
    bool out_of_memory = false;
    if (!GzipCompressAtLevel(document.data(), out->decoded_size, level, out->rebuilt.data(),
                             &capacity, &out_of_memory)) {
      if (out_of_memory) throw std::bad_alloc();
      return CStatus::Error(BBK_EINTERNAL, "the compressor failed");
    }
    out->rebuilt.resize(capacity);
  }
  // The pointer is taken after the last resize, which could have moved the buffer. It refers to
  // this object's own vector, so a copy of *out would still point here.
  out->stored = out->rebuilt.data();
  out->stored_length = static_cast<uint32_t>(out->rebuilt.size());
  out->kept = true;
  return CStatus::Ok();
}

}  // namespace

CStatus ReadSalvageHeader(const uint8_t* bytes, size_t size, const std::string& path,
                          SalvageHeader* header) {
  int64_t start = 0;
  if (!FindStreamsStart(bytes, size, &start) || !ParseHeaderText(bytes, size, &header->value)) {
    return CStatus::Error(BBK_EFORMAT, "the header of " + path + " cannot be read");
  }
  const Json::Value& version = Member(header->value, "version");
  // A version that is absent or not a string is read as 1.0.0.
  header->has_directory =
      FormatVersion(version.isString() ? version.asString() : std::string(kVersion100))
          .HasDirectory();
  const bool read = header->has_directory
                        ? ReadDirectory(header->value, &header->ziptype, &header->directory)
                        : ReadSingleStream(header->value, start, header);
  if (!read) {
    return CStatus::Error(BBK_EFORMAT, "the header of " + path + " names no storage type");
  }
  if (!IsSalvageableStorage(header->ziptype)) {
    return CStatus::Error(BBK_EUNSUPPORTED, "salvage reads storage types 4 and 5; " + path +
                                                " has " + std::to_string(header->ziptype));
  }
  return CStatus::Ok();
}

CStatus SalvageStream(const uint8_t* bytes, size_t size, const StreamEntry& entry, int32_t ziptype,
                      int compression_level, SalvagedStream* out) {
  bool stored_whole = false;
  const size_t held = HeldStoredBytes(entry, size, &stored_whole);
  // With nothing held, the offset may lie outside the file, so it is not added to the pointer.
  const uint8_t* stored = bytes + (held > 0 ? entry.offset : 0);
  const uint8_t* decoded = stored;
  size_t decoded_length = held;
  // Raw stored bytes are the document itself, so both declared sizes must agree. The gzip branch
  // replaces this result.
  bool decoded_whole = stored_whole && entry.decoded_size == entry.stored_size;
  std::vector<uint8_t> inflated;
  if (ziptype == kStorageGzipBson) {
    const GzipInspection found =
        GzipDecodePrefix(stored, static_cast<uint32_t>(held), kMaxStreamDocumentSize, &inflated);
    if (found.finding == GzipFinding::kOutOfMemory) throw std::bad_alloc();
    decoded = inflated.data();
    decoded_length = inflated.size();
    // The member must also end exactly where the stored bytes do: ten stray bytes after it give an
    // offset of held - 10, and the stream is rebuilt without them.
    decoded_whole = stored_whole && found.finding == GzipFinding::kWhole && found.offset == held &&
                    inflated.size() == static_cast<size_t>(std::max(entry.decoded_size, 0));
  }
  SalvagedDocument document;
  if (decoded_length > 0) {
    SalvageStreamDocument(decoded, decoded_length, RecordArrayName(entry.kind), &document);
  }
  // Both tests are needed: a member with a wrong checksum may still hold a whole document, but its
  // stored bytes cannot be reused as they are.
  if (decoded_whole && document.whole) {
    out->stored = stored;
    out->stored_length = static_cast<uint32_t>(held);
    out->decoded_size = static_cast<uint32_t>(entry.decoded_size);
    out->kept = true;
    return CStatus::Ok();
  }
  out->damaged = true;
  // A damaged stream without records is dropped, yet BBK_OK lets the caller go on to the next. An
  // intact stream with no records was already kept above.
  if (document.records_kept == 0) return CStatus::Ok();
  return StoreRebuilt(std::move(document.bytes), ziptype, compression_level, out);
}

}  // namespace bbkconv
