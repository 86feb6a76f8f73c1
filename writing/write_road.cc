#include "writing/write_road.h"

#include <cstdint>

#include "container/stream_replace.h"
#include "document/document_buffer.h"
#include "records/pinfo_encoder.h"
#include "writing/item_array_document.h"
#include "writing/stream_compressor.h"
#include "writing/write_steps.h"

namespace bbkconv {
namespace {

bool CompressMainStream(const MainStreamContent& content, CompressedStream* out) {
  ItemArrayDocument document("bson");
  BuildMainStream(content, &document);
  return CompressStreamDocument(document.Finish(), out);
}

bool CompressSvStream(const SvStreamContent& content, CompressedStream* out) {
  DocumentBuffer document;
  if (content.fill_records != nullptr) {
    EncodePinfoRecordsWithFill(content.fill_records, content.count, &document);
  } else {
    EncodePinfoRecords(content.records, content.count, &document);
  }
  bson_t view;
  return CompressStreamDocument(FinishAsBson(&document, &view), out);
}

static_assert(kMaxStreamDocumentSize <= INT32_MAX, "stream sizes fit the merge's int32_t");

bool Merge(const CompressedStream& stream, const char* path, StreamKind kind,
           const std::string& bwc_id, BlackBoxFile* file) {
  // Both sizes are below the largest stream document, so they fit int32_t.
  return file->MergeStreamIntoFile(stream.bytes.get(), static_cast<int32_t>(stream.stored_length),
                                   static_cast<int32_t>(stream.decoded_size), path, kind, bwc_id);
}

}  // namespace

bool WriteBlackBoxFile(const WriteRequest& request, BlackBoxFile* file) {
  const bool existing =
      request.store == StoreRule::kMergeIntoExisting && FileExistsNonEmpty(request.path);
  if (!existing && !OpenOutput(request.path, file)) return false;
  // Both merges go into one new version of the file, stored at the end: a
  // failure in the second leaves the file as the call found it.
  if (existing) file->HoldMergesForClose();

  CompressedStream main;
  if (!CompressMainStream(request.main, &main)) return false;
  const bool has_sv = request.sv.count > 0;
  CompressedStream sv;
  if (has_sv && !CompressSvStream(request.sv, &sv)) return false;

  const char* path = request.path;
  bool stored = false;
  if (existing) {
    stored = Merge(main, path, request.main_kind, request.main_bwc_id, file) &&
             (!has_sv || Merge(sv, path, StreamKind::kSv, std::string(), file));
  } else if (has_sv && request.store == StoreRule::kReplaceFile) {
    stored = file->FinishPair(main.bytes.get(), main.stored_length, main.decoded_size,
                              sv.bytes.get(), sv.stored_length, sv.decoded_size);
  } else {
    // A merged SV stream finds the file just finished and is appended to it.
    stored = file->FinishSingle(main.bytes.get(), main.stored_length, main.decoded_size,
                                request.main_bwc_id) &&
             (!has_sv || Merge(sv, path, StreamKind::kSv, std::string(), file));
  }
  return ReportFinished(stored, request.path, file);
}

}  // namespace bbkconv
