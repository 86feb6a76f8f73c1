#include "reading/status_stream_reader.h"

#include <bson/bson.h>

#include <cstring>

#include "container/file_format.h"
#include "document/bson_view.h"
#include "document/my_cbson.h"
#include "platform/le_coding.h"
#include "reading/read_steps.h"
#include "reading/status_decoder.h"
#include "reading/streamed_element.h"
#include "records/fixed_text.h"
#include "records/header_texts_decoder.h"

namespace bbkconv {
namespace {

constexpr char kStatusArray[] = "bson";
constexpr uint64_t kSizeWordBytes = 4;
// A document buffer larger than this is given back once decoded, so that a
// first document with long arrays is not held for the whole day.
constexpr size_t kKeptElementCapacity = 1 << 20;

// Four bytes for the size word of the document that CloseAsSingleElement
// makes of an element.
void BeginElementDocument(std::vector<uint8_t>* doc) { doc->assign(kSizeWordBytes, 0); }

}  // namespace

// A stream that fails to decompress fails the whole-stream read before its
// document is looked at, whatever this reader stopped on.
bool StatusStreamReader::Stop(End end, StatusFileProblem problem) {
  if (window_ != nullptr && !window_->Drain()) {
    end = End::kProblem;
    problem = StatusFileProblem::kNoStatusStream;
  } else if (window_ != nullptr && window_->position() < declared_size_) {
    // Nor is a document loaded that declares more bytes than the stream holds.
    end = End::kProblem;
    problem = StatusFileProblem::kStatusMalformed;
  }
  end_ = end;
  problem_ = problem;
  batch_.clear();
  handed_out_ = 0;
  window_.reset();
  inflater_.reset();
  return false;
}

bool StatusStreamReader::Open(const char* path) {
  if (!LoadFileLogged(path, &file_)) return Stop(End::kProblem, StatusFileProblem::kCannotLoad);
  const int32_t index = file_.FindStream(StreamKind::kBbk, std::string());
  if (index < 0) return Stop(End::kProblem, StatusFileProblem::kNoStatusStream);
  if (!IsGzipStorage(file_.ziptype) || IsBase64Storage(file_.ziptype)) {
    return Stop(End::kNeedsWholeRead, StatusFileProblem::kNone);
  }
  const uint8_t* member = nullptr;
  uint32_t length = 0;
  uint32_t decoded_size = 0;
  if (!file_.FindGzipMember(index, &member, &length, &decoded_size)) {
    return Stop(End::kProblem, StatusFileProblem::kNoStatusStream);
  }
  inflater_ = std::make_unique<GzipMemberInflater>(member, length, decoded_size);
  window_ = std::make_unique<DecodedWindow>(inflater_.get());
  if (!IsBsonStorage(file_.ziptype)) {
    const bool decompressed = window_->Drain();
    HasBsonStorage(file_);  // its log line
    return Stop(End::kProblem,
                decompressed ? StatusFileProblem::kNotBson : StatusFileProblem::kNoStatusStream);
  }
  context_.status_out = &batch_;
  context_.alarm_out = &alarms_;
  context_.obd_out = &obd_;
  context_.format_selector = file_.FormatSelector();

  std::vector<uint8_t> size_word;
  // A stream shorter than its size word or than the size it declares, or
  // declaring one no document has, cannot be loaded.
  if (!window_->Take(kSizeWordBytes, &size_word)) {
    return Stop(End::kProblem, StatusFileProblem::kStatusMalformed);
  }
  const int32_t declared = DeclaredSize(size_word.data());
  if (!IsValidDeclaredSize(declared)) {
    return Stop(End::kProblem, StatusFileProblem::kStatusMalformed);
  }
  if (static_cast<uint32_t>(declared) < kEmptyDocumentSize) {
    return Stop(End::kNeedsWholeRead, StatusFileProblem::kNone);
  }
  declared_size_ = static_cast<uint64_t>(declared);
  document_final_ = declared_size_ - 1;
  return FindStatusArray();
}

// The stream's header texts are the elements before the status array; a
// document whose array is not its last element is read whole.
bool StatusStreamReader::FindStatusArray() {
  BeginElementDocument(&header_elements_);
  for (;;) {
    uint8_t type = 0;
    if (window_->position() >= document_final_) {
      return Stop(End::kNeedsWholeRead, StatusFileProblem::kNone);
    }
    if (!window_->TakeByte(&type)) return Stop(End::kProblem, StatusFileProblem::kStatusMalformed);
    if (type == BSON_TYPE_EOD) return Stop(End::kNeedsWholeRead, StatusFileProblem::kNone);
    const size_t element_at = header_elements_.size();
    header_elements_.push_back(type);
    ElementTake take = TakeName(window_.get(), RoomBefore(document_final_, window_->position()),
                                &header_elements_);
    if (take == ElementTake::kTaken &&
        std::strcmp(reinterpret_cast<const char*>(&header_elements_[element_at + 1]),
                    kStatusArray) == 0) {
      header_elements_.resize(element_at);
      return EnterStatusArray(type);
    }
    if (take == ElementTake::kTaken) {
      take = TakeValue(window_.get(), type, RoomBefore(document_final_, window_->position()),
                       &header_elements_);
    }
    if (take == ElementTake::kStreamEnds) {
      return Stop(End::kProblem, StatusFileProblem::kStatusMalformed);
    }
    std::vector<uint8_t> alone;
    BeginElementDocument(&alone);
    alone.insert(alone.end(), header_elements_.begin() + static_cast<long>(element_at),
                 header_elements_.end());
    bson_iter_t element;
    if (take == ElementTake::kOdd || !CloseAsSingleElement(&alone, &element)) {
      return Stop(End::kNeedsWholeRead, StatusFileProblem::kNone);
    }
  }
}

// The texts the whole-stream read echoes into its HeaderInfo, with the
// file's own filling the empty ones.
void StatusStreamReader::TakeTerid() {
  header_elements_.push_back(0);
  EncodeFixed32(header_elements_.data(), static_cast<uint32_t>(header_elements_.size()));
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  DecodeHeaderTexts(
      DocumentBytes{header_elements_.data(), static_cast<uint32_t>(header_elements_.size())},
      &info);
  FillEmptyHeaderSlots(file_, kStatusFileCuts, &info);
  terid_ = std::string(SlotText(info.terminalId));
  std::vector<uint8_t>().swap(header_elements_);
}

bool StatusStreamReader::EnterStatusArray(uint8_t type) {
  if (type != BSON_TYPE_ARRAY && type != BSON_TYPE_DOCUMENT) {
    return Stop(End::kNeedsWholeRead, StatusFileProblem::kNone);
  }
  TakeTerid();
  const uint64_t array_at = window_->position();
  const uint64_t room = RoomBefore(document_final_, array_at);
  std::vector<uint8_t> size_word;
  if (room < kSizeWordBytes) return Stop(End::kNeedsWholeRead, StatusFileProblem::kNone);
  if (!window_->Take(kSizeWordBytes, &size_word)) {
    return Stop(End::kProblem, StatusFileProblem::kStatusMalformed);
  }
  const uint32_t size = DecodeFixed32(size_word.data());
  // Only an array that ends right before the document's final byte is taken.
  if (size < kEmptyDocumentSize || size != room) {
    return Stop(End::kNeedsWholeRead, StatusFileProblem::kNone);
  }
  array_final_ = array_at + size - 1;
  return true;
}

// The array's and the document's final bytes, the end of the decompressed
// stream, then the personnel as the whole-stream read takes them.
bool StatusStreamReader::FinishDocument() {
  uint8_t array_end = 1;
  uint8_t document_end = 1;
  if (!window_->TakeByte(&array_end) || !window_->TakeByte(&document_end)) {
    return Stop(End::kProblem, StatusFileProblem::kStatusMalformed);
  }
  if (array_end != 0 || document_end != 0) {
    return Stop(End::kNeedsWholeRead, StatusFileProblem::kNone);
  }
  Stop(End::kWhole, StatusFileProblem::kNone);
  if (end_ == End::kWhole) {
    std::vector<PinfoRecord> people;
    ReadFilePersonnel(file_, true, &people, nullptr, &problem_);
  }
  file_.Close();
  return false;
}

bool StatusStreamReader::DecodeNextDocument() {
  for (;;) {
    const uint64_t at = window_->position();
    if (at >= array_final_) return FinishDocument();
    uint8_t type = 0;
    if (!window_->TakeByte(&type)) return Stop(End::kProblem, StatusFileProblem::kStatusMalformed);
    if (type == BSON_TYPE_EOD) return Stop(End::kNeedsWholeRead, StatusFileProblem::kNone);
    BeginElementDocument(&element_);
    element_.push_back(type);
    ElementTake take =
        TakeName(window_.get(), RoomBefore(array_final_, window_->position()), &element_);
    if (take == ElementTake::kTaken) {
      take =
          TakeValue(window_.get(), type, RoomBefore(array_final_, window_->position()), &element_);
    }
    if (take == ElementTake::kStreamEnds) {
      return Stop(End::kProblem, StatusFileProblem::kStatusMalformed);
    }
    bson_iter_t element;
    if (take == ElementTake::kOdd || !CloseAsSingleElement(&element_, &element)) {
      return Stop(End::kNeedsWholeRead, StatusFileProblem::kNone);
    }
    batch_.clear();
    handed_out_ = 0;
    obd_.clear();
    // Each document reaches the decoder through an accessor of the kind the
    // whole-stream enumeration hands out, without its pauses.
    if (HoldsContainer(element)) {
      CMyCBson item(ContainerBytes(element), nullptr);
      item.set_paced(false);
      DecodeStatus(item, &context_);
    } else {
      CMyCBson item(element, element_.data() + bson_iter_offset(&element));
      item.set_paced(false);
      DecodeStatus(item, &context_);
    }
    if (element_.capacity() > kKeptElementCapacity) std::vector<uint8_t>().swap(element_);
    if (!batch_.empty()) return true;
  }
}

bool StatusStreamReader::Next(StatusRecord* record) {
  if (end_ != End::kReading) return false;
  while (handed_out_ == batch_.size()) {
    if (!DecodeNextDocument()) return false;
  }
  *record = batch_[handed_out_++];
  return true;
}

}  // namespace bbkconv
