// The reading side of BlackBoxFile. Every byte of a file comes from a
// recorder, a card or a network, so every position and size the header
// names is checked against the buffer before a byte is read through it.
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "container/base64.h"
#include "container/black_box_file.h"
#include "container/gzip_codec.h"
#include "container/header_reader.h"
#include "container/libdeflate_inflate.h"
#include "platform/huge_pages.h"
#include "platform/log_line.h"

namespace bbkconv {
namespace {

constexpr char kOpenFailed[] = "Open file failed ";
constexpr char kMemoryNotEnough[] = "Memory not enough for read buffer!";
constexpr char kReadFailed[] = "Read file failed!";
// "现在不支持的ZIPTYPE解析:" in the GBK code page, whatever the locale.
constexpr char kUnsupportedZiptype[] =
    "\xcf\xd6\xd4\xda\xb2\xbb\xd6\xa7\xb3\xd6\xb5\xc4"
    "ZIPTYPE"
    "\xbd\xe2\xce\xf6"
    ":";
constexpr char kNoMatchedStream[] = "no matched stream: stream name = ";
constexpr char kNoMatchedStreamId[] = ", bwcid = ";
constexpr char kMemoryAllowFailed[] = "Memory allow failed!";
constexpr char kGzipExtractFailed[] = "GZipExtract failed!";

constexpr int32_t kFormatSelector102 = 2;
constexpr int32_t kFormatSelectorOther = 0;

// A buffer the parse operations index with signed 32-bit positions.
constexpr int64_t kMaxFileLength = std::numeric_limits<int32_t>::max();

// The buffers ExtractInto decodes into, of size bytes, zeroed or not; null
// when they cannot be allocated. The malloc form has one NUL byte more.
uint8_t* Allocate(size_t size, bool zeroed, std::unique_ptr<uint8_t[]>* out) {
  out->reset(zeroed ? new (std::nothrow) uint8_t[size]() : new (std::nothrow) uint8_t[size]);
  return out->get();
}

uint8_t* Allocate(size_t size, bool zeroed, MallocedBytes* out) {
  auto* bytes = static_cast<uint8_t*>(zeroed ? std::calloc(size + 1, 1) : std::malloc(size + 1));
  if (bytes != nullptr) bytes[size] = 0;
  out->reset(bytes);
  return bytes;
}

bool IsUsableInput(const uint8_t* bytes, int32_t length) { return bytes != nullptr && length > 0; }

bool IsReadableFileLength(int64_t length) { return length >= 0; }
bool IsBufferableFileLength(int64_t length) { return length <= kMaxFileLength; }

// A decoded stream is a stream document, so a declared size outside what a
// document can have is never allocated.
bool IsAcceptedDecodedSize(int32_t size) {
  return size >= 0 && static_cast<uint32_t>(size) <= kMaxStreamDocumentSize;
}

}  // namespace

bool BlackBoxFile::ReadWholeFile(File* input, std::vector<uint8_t>* bytes) {
  const int64_t length = input->Length();
  if (!IsReadableFileLength(length)) {
    LogLine(kReadFailed);
    return false;
  }
  if (!IsBufferableFileLength(length)) {
    LogLine(kMemoryNotEnough);
    return false;
  }
  try {
    bytes->assign(static_cast<size_t>(length), 0);
  } catch (const std::bad_alloc&) {
    LogLine(kMemoryNotEnough);
    return false;
  }
  if (input->ReadAll(bytes->data(), bytes->size()) != bytes->size()) {
    LogLine(kReadFailed);
    return false;
  }
  return true;
}

bool BlackBoxFile::LoadFile(const char* path) {
  Close();
  if (!file_.OpenForReading(path)) {
    LogLine(kOpenFailed, path);
    return false;
  }
  if (!ReadWholeFile(&file_, &buffer_)) return false;
  return ParseHeader(buffer_.data(), static_cast<int32_t>(buffer_.size()));
}

bool BlackBoxFile::LoadForAppend(const char* path) {
  File input;
  if (!input.OpenForReading(path)) {
    LogLine(kOpenFailed, path);
    return false;
  }
  std::vector<uint8_t> bytes;
  if (!ReadWholeFile(&input, &bytes)) return false;
  buffer_.swap(bytes);
  return ParseForAppend(buffer_.data(), static_cast<int32_t>(buffer_.size()));
}

bool BlackBoxFile::TakeOwnCopy(const uint8_t* bytes, int32_t length) {
  if (bytes == buffer_.data() && !buffer_.empty()) {
    // The object's own buffer: never look past its end.
    if (static_cast<size_t>(length) > buffer_.size()) return false;
    buffer_.resize(static_cast<size_t>(length));
    return true;
  }
  buffer_.assign(bytes, bytes + length);
  return true;
}

void BlackBoxFile::TakeIdentity(const Json::Value& header) {
  const Json::Value& stored_version = Member(header, "version");
  version = stored_version.isString() ? stored_version.asString() : std::string(kVersion100);
  terid = StringOrEmpty(Member(header, "terid"));
  date = StringOrEmpty(Member(header, "date"));
}

void BlackBoxFile::TakeDeviceFields(const Json::Value& header) {
  dbv = StringOrEmpty(Member(header, "dbv"));
  dmcu = StringOrEmpty(Member(header, "dmcu"));
  cmp = StringOrEmpty(Member(header, "cmp"));
  lce = StringOrEmpty(Member(header, "lce"));
  st = Int32OrZero(Member(header, "st"));
  et = Int32OrZero(Member(header, "et"));
  const Json::Value& inputs = Member(header, "io");
  for (Json::ArrayIndex i = 0; inputs.isArray() && i < inputs.size() && i < kInputCount; ++i) {
    io[i] = StringOrEmpty(inputs[i]);
  }
}

bool BlackBoxFile::ParseHeader(const uint8_t* bytes, int32_t length) {
  header_ = Json::Value();
  directory_.Clear();
  if (!IsUsableInput(bytes, length)) return false;
  if (!TakeOwnCopy(bytes, length)) return false;
  if (!ParseHeaderText(buffer_.data(), buffer_.size(), &header_)) return false;
  TakeIdentity(header_);
  const FormatVersion format = format_version();
  if (format.HasDeviceFields()) TakeDeviceFields(header_);
  return format.HasDirectory() ? ParseDirectory() : ParseSingleStream();
}

bool BlackBoxFile::ParseForAppend(const uint8_t* bytes, int32_t length) {
  header_ = Json::Value();
  directory_.Clear();
  if (!IsUsableInput(bytes, length)) return false;
  if (!TakeOwnCopy(bytes, length)) return false;
  if (!ParseHeaderText(buffer_.data(), buffer_.size(), &header_)) return false;
  TakeIdentity(header_);
  if (!format_version().IsAppendable()) return false;
  return ParseDirectory();
}

bool BlackBoxFile::ParseSingleStream() {
  // A file without a directory always has one stream; it takes its
  // position only once the checks pass.
  directory_.Add(StreamEntry());
  StreamEntry* stream = directory_.mutable_entry(0);
  if (!ReadInt32(Member(header_, "ziptype"), &ziptype)) {
    LogLine(kZipTypeInvalid);
    return false;
  }
  const int32_t bsize0 = Int32OrZero(Member(header_, "bsize"));
  const int32_t assize0 = Int32OrZero(Member(header_, "assize"));
  stream->decoded_size = bsize0;
  if (IsEmptySizePair(bsize0, assize0)) {
    LogLine(kInvalidSizeField);
    return false;
  }
  if (!IsKnownStorage(ziptype)) {
    LogLine(kUnsupportedZiptype, ziptype);
    return false;
  }
  int64_t start = 0;
  if (!FindStreamsStart(buffer_.data(), buffer_.size(), &start)) return false;
  // The stream starts right after the first NUL. A raw stream is copied
  // with its decoded size, so that size must fit as well as the stored one.
  const int32_t copied = IsRawStorage(ziptype) ? bsize0 : assize0;
  if (!FitsBuffer(start, assize0, buffer_.size()) || !FitsBuffer(start, copied, buffer_.size())) {
    LogLine(kParseLengthException);
    return false;
  }
  stream->offset = static_cast<int32_t>(start);
  stream->stored_size = copied;
  stream->end = stream->offset + copied;
  return true;
}

bool BlackBoxFile::ParseDirectory() {
  Directory read;
  if (!ReadDirectory(header_, &ziptype, &read)) return false;
  for (const StreamEntry& entry : read.entries()) {
    if (IsEmptySizePair(entry.decoded_size, entry.stored_size)) {
      LogLine(kInvalidSizeField);
      return false;
    }
  }
  if (!IsKnownStorage(ziptype)) {
    LogLine(kUnsupportedZiptype, ziptype);
    return false;
  }
  if (!DirectoryFitsFile(read, buffer_.data(), buffer_.size())) return false;
  directory_ = std::move(read);
  return true;
}

int32_t BlackBoxFile::FindStream(StreamKind stream_kind, const std::string& bwc_id) const {
  for (int32_t i = 0; i < directory_.count(); ++i) {
    const StreamEntry& entry = directory_.entry(i);
    if (entry.kind == stream_kind && entry.camera_id == bwc_id) return i;
  }
  LogLine(kNoMatchedStream, static_cast<int32_t>(stream_kind), kNoMatchedStreamId, bwc_id);
  return -1;
}

template <typename Bytes>
bool BlackBoxFile::ExtractInto(int32_t index, bool prefer_libdeflate, Bytes* out,
                               int32_t* length) const {
  if (!directory_.Holds(index) || buffer_.empty()) return false;
  const StreamEntry& entry = directory_.entry(index);
  if (entry.offset == 0 || entry.stored_size == 0 || !IsKnownStorage(ziptype)) return false;
  // The directory was checked against the file it was parsed from, but it
  // describes the file written since when the object appended or merged.
  if (!FitsBuffer(entry.offset, entry.stored_size, buffer_.size())) return false;
  const uint8_t* stored = buffer_.data() + entry.offset;
  const int32_t stored_length = entry.stored_size;

  if (IsRawStorage(ziptype)) {
    const int32_t added_nul = ziptype == kStorageRawWithNul ? 1 : 0;
    const int32_t total = stored_length + added_nul;
    Bytes bytes;
    if (Allocate(static_cast<size_t>(total), true, &bytes) == nullptr) return false;
    std::memcpy(bytes.get(), stored, static_cast<size_t>(stored_length));
    *out = std::move(bytes);
    *length = total;
    return true;
  }

  std::string decoded;
  const uint8_t* member = stored;
  size_t member_length = static_cast<size_t>(stored_length);
  if (IsBase64Storage(ziptype)) {
    size_t count = 0;
    decoded = Base64Decode(reinterpret_cast<const char*>(stored), member_length, &count);
    member = reinterpret_cast<const uint8_t*>(decoded.data());
    member_length = count;
  }
  const int32_t decoded_size = entry.decoded_size;
  Bytes bytes;
  if (!IsAcceptedDecodedSize(decoded_size) ||
      Allocate(static_cast<size_t>(decoded_size) + 1, false, &bytes) == nullptr) {
    LogLine(kMemoryAllowFailed);
    return false;
  }
  // A day's stream is tens of MiB of fresh memory that inflate writes once.
  AdviseHugePages(bytes.get(), static_cast<size_t>(decoded_size) + 1);
  uint32_t capacity = static_cast<uint32_t>(decoded_size);
  const auto inflate = prefer_libdeflate ? &GzipExtractPreferLibdeflate : &GzipExtract;
  if (!inflate(member, static_cast<uint32_t>(member_length), bytes.get(), &capacity, nullptr)) {
    LogLine(kGzipExtractFailed);
    return false;
  }
  // The buffer reads as zeroed before decoding: the bytes the member did not
  // fill, and the one after the decoded size, are zero. Zeroing only those
  // spares a pass over a day's document.
  std::memset(bytes.get() + capacity, 0, static_cast<size_t>(decoded_size) + 1 - capacity);
  *out = std::move(bytes);
  *length = static_cast<int32_t>(capacity);
  return true;
}

bool BlackBoxFile::ExtractStream(int32_t index, std::unique_ptr<uint8_t[]>* out,
                                 int32_t* length) const {
  return ExtractInto(index, false, out, length);
}

bool BlackBoxFile::ExtractStreamMalloced(int32_t index, MallocedBytes* out, int32_t* length) const {
  return ExtractInto(index, false, out, length);
}

bool BlackBoxFile::ExtractStreamFast(int32_t index, std::unique_ptr<uint8_t[]>* out,
                                     int32_t* length) const {
  return ExtractInto(index, true, out, length);
}

bool BlackBoxFile::ExtractStreamMallocedFast(int32_t index, MallocedBytes* out,
                                             int32_t* length) const {
  return ExtractInto(index, true, out, length);
}

bool BlackBoxFile::FindGzipMember(int32_t index, const uint8_t** member, uint32_t* length,
                                  uint32_t* decoded_size) const {
  if (!directory_.Holds(index) || buffer_.empty()) return false;
  const StreamEntry& entry = directory_.entry(index);
  if (entry.offset == 0 || entry.stored_size == 0 || !IsKnownStorage(ziptype)) return false;
  if (!FitsBuffer(entry.offset, entry.stored_size, buffer_.size())) return false;
  if (!IsAcceptedDecodedSize(entry.decoded_size)) {
    LogLine(kMemoryAllowFailed);
    return false;
  }
  *member = buffer_.data() + entry.offset;
  *length = static_cast<uint32_t>(entry.stored_size);
  *decoded_size = static_cast<uint32_t>(entry.decoded_size);
  return true;
}

void FreeBytes::operator()(uint8_t* bytes) const { std::free(bytes); }

int32_t BlackBoxFile::FormatSelector() const {
  return format_version().HasStatusForm102() ? kFormatSelector102 : kFormatSelectorOther;
}

}  // namespace bbkconv
