#include "writing/streamed_main_stream.h"

#include <cstring>
#include <new>

#include "container/file_format.h"

namespace bbkconv {
namespace {

constexpr uint8_t kDocumentType = 0x03;
constexpr size_t kSizeWord = 4;

uint32_t ReadFixed32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void WriteFixed32(uint8_t* p, uint32_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
  p[2] = static_cast<uint8_t>(value >> 16);
  p[3] = static_cast<uint8_t>(value >> 24);
}

// The header of an array element holding a document: type, decimal key,
// NUL. Returns its length.
size_t PutItemHeader(uint32_t index, uint8_t* out) {
  char digits[10];
  size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + index % 10);
    index /= 10;
  } while (index != 0);
  out[0] = kDocumentType;
  for (size_t i = 0; i < count; ++i) out[1 + i] = static_cast<uint8_t>(digits[count - 1 - i]);
  out[1 + count] = 0;
  return count + 2;
}

// The offset of the size word of the document that the item element at
// element holds: after its type and key.
size_t ItemDocumentOffset(const uint8_t* element) {
  return 1 + std::strlen(reinterpret_cast<const char*>(element + 1)) + 1;
}

StatusEncoding WithoutAlarmPart(StatusEncoding encoding) {
  encoding.alarm_form = AlarmForm::kNone;
  return encoding;
}

}  // namespace

StreamedMainStream::StreamedMainStream(const StatusEncoding& encoding, AlarmRecords alarms)
    : encoding_(encoding),
      item_encoding_(alarms == AlarmRecords::kMayCome ? WithoutAlarmPart(encoding) : encoding),
      parts_pending_(alarms == AlarmRecords::kMayCome && encoding.alarm_form != AlarmForm::kNone) {}

void StreamedMainStream::AnnounceAlarmRecords() {
  if (!parts_pending_) return;
  parts_pending_ = false;
  parts_.Release();
  part_ends_ = std::vector<uint32_t>();
}

// An end offset kept; a refused growth fails the stream, whose bytes would
// no longer match their ends.
bool StreamedMainStream::Remember(size_t end, std::vector<uint32_t>* ends) {
  try {
    ends->push_back(static_cast<uint32_t>(end));
    return true;
  } catch (const std::bad_alloc&) {
    out_of_memory_ = true;
    return false;
  }
}

bool StreamedMainStream::Add(const StatusRecord& record) {
  if (failed()) return false;
  if (record.time.wYear == 0 || oversized_) return true;
  if (!first_.has_value()) {
    first_ = record;
  } else {
    EncodeItem(record);
  }
  ++written_;
  return !failed();
}

// The document without its alarm part, and the part apart while it may be
// needed. The part is the last key of a status document, so putting it back
// before the document's closing byte gives the bytes the whole encoding does.
void StreamedMainStream::EncodeItem(const StatusRecord& record) {
  item_.Reset();
  EncodeStatusRecord(record, item_encoding_, item_.get());
  uint8_t header[12];
  const size_t header_length = PutItemHeader(written_, header);
  if (!items_.Append(header, header_length) ||
      !items_.Append(bson_get_data(item_.get()), item_.get()->len)) {
    return;
  }
  if (!Remember(items_.size(), &item_ends_)) return;
  if (items_.size() > kMaxStreamDocumentSize) oversized_ = true;
  if (!parts_pending_ || !parts_complete_) return;
  part_.Reset();
  if (encoding_.alarm_form == AlarmForm::kAlarmsArray) {
    EncodeDerivedAlarms(record, part_.get());
  } else {
    EncodeAlarmObject(record, part_.get());
  }
  // The part's elements: its document without size word and closing byte.
  const uint32_t length = part_.get()->len - static_cast<uint32_t>(kSizeWord) - 1;
  if (!parts_.Append(bson_get_data(part_.get()) + kSizeWord, length)) return;
  if (!Remember(parts_.size(), &part_ends_)) return;
  // Past this size a document with its parts is refused; the parts kept make
  // it too large when they are put back, and are not needed without them.
  if (items_.size() + parts_.size() > kMaxStreamDocumentSize) parts_complete_ = false;
}

bool StreamedMainStream::BuildHead(const MainStreamContent& others, GrowingBytes* head) {
  MainStreamContent content = others;
  content.records = RecordSpan<StatusRecord>{&*first_, 1};
  content.encoding = encoding_;
  ItemArrayDocument document("bson");
  BuildMainStream(content, &document);
  const bson_t* built = document.Finish();
  // Without the closing bytes of the array and of the document.
  return built != nullptr && head->Append(bson_get_data(built), built->len - 2);
}

const bson_t* StreamedMainStream::Assemble(const GrowingBytes& head, bool keep_parts) {
  const size_t count = item_ends_.size();
  const size_t parts_length = keep_parts ? parts_.size() : 0;
  const size_t items_length = items_.size();
  const size_t total = head.size() + items_length + parts_length + 2;
  if (total > UINT32_MAX || !items_.Resize(total)) return nullptr;
  uint8_t* bytes = items_.data();
  // From the last item to the first, each moves by the head and the parts
  // put back before it, so none overwrites one not yet moved.
  for (size_t j = count; j-- > 0;) {
    const size_t start = j == 0 ? 0 : item_ends_[j - 1];
    const size_t end = item_ends_[j];
    const bool has_part = keep_parts && j < part_ends_.size();
    // The parts put back before this item: all kept when it has none.
    const size_t part_start = !keep_parts                 ? 0
                              : j == 0                    ? 0
                              : j - 1 < part_ends_.size() ? part_ends_[j - 1]
                                                          : parts_length;
    const size_t part_end = has_part ? part_ends_[j] : part_start;
    uint8_t* to = bytes + start + head.size() + part_start;
    if (part_end == part_start) {
      std::memmove(to, bytes + start, end - start);
      continue;
    }
    const size_t part_length = part_end - part_start;
    const size_t body = end - start - 1;  // without the document's closing byte
    std::memmove(to, bytes + start, body);
    std::memcpy(to + body, parts_.data() + part_start, part_length);
    to[body + part_length] = 0;
    uint8_t* size_word = to + ItemDocumentOffset(to);
    WriteFixed32(size_word, ReadFixed32(size_word) + static_cast<uint32_t>(part_length));
  }
  std::memcpy(bytes, head.data(), head.size());
  bytes[total - 2] = 0;  // the array's closing byte
  bytes[total - 1] = 0;  // the document's
  // The array's size word follows the document's, its type and its key.
  const size_t array_at = kSizeWord + ItemDocumentOffset(bytes + kSizeWord);
  WriteFixed32(bytes + array_at, static_cast<uint32_t>(total - 1 - array_at));
  WriteFixed32(bytes, static_cast<uint32_t>(total));
  parts_.Release();
  if (!bson_init_static(&view_, bytes, total)) return nullptr;
  return &view_;
}

const bson_t* StreamedMainStream::Finish(const MainStreamContent& others) {
  if (failed()) return nullptr;
  if (!first_.has_value()) {
    whole_.emplace("bson");
    MainStreamContent content = others;
    content.encoding = encoding_;
    BuildMainStream(content, &*whole_);
    return whole_->Finish();
  }
  GrowingBytes head;
  if (!BuildHead(others, &head)) return nullptr;
  return Assemble(head, parts_pending_ && others.alarms.empty());
}

}  // namespace bbkconv
