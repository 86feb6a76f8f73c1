#include "writing/write_road.h"

#include <cstdint>
#include <optional>

#include "container/parallel_gzip_stream.h"
#include "container/stream_replace.h"
#include "document/document_buffer.h"
#include "platform/last_error.h"
#include "records/pinfo_encoder.h"
#include "writing/item_array_document.h"
#include "writing/stream_compressor.h"
#include "writing/write_steps.h"

namespace bbkconv {
namespace {

WriteFailure FailureOf(CompressFailure failure) {
  switch (failure) {
    case CompressFailure::kOutOfMemory: return WriteFailure::kOutOfMemory;
    case CompressFailure::kDocumentTooLarge: return WriteFailure::kDocumentTooLarge;
    default: return WriteFailure::kCompress;
  }
}

// The parallel compressor deflates the document's blocks while it is still
// being built; the other encoders, and every encoder of a document whose
// records were encoded as they came, take it whole.
bool CompressMainStream(const WriteRequest& request, const Compression& choice,
                        CompressedStream* out, CompressFailure* failure) {
  if (request.streamed_main != nullptr) {
    const bson_t* document = request.streamed_main->Finish(request.main);
    if (request.main_built) request.main_built();
    return CompressStreamDocumentWith(document, choice, out, failure);
  }
  std::optional<ParallelGzipStream> stream;
  if (choice.compressor == Compressor::kParallel) stream.emplace(choice.level, choice.threads);
  ItemArrayDocument document("bson");
  if (stream.has_value()) document.FeedInto(&*stream);
  BuildMainStream(request.main, &document);
  if (request.main_built) request.main_built();
  return CompressStreamDocumentWith(document.Finish(), choice, out, failure,
                                    stream.has_value() ? &*stream : nullptr);
}

bool CompressSvStream(const SvStreamContent& content, const Compression& choice,
                      CompressedStream* out, CompressFailure* failure) {
  DocumentBuffer document;
  if (content.fill_records != nullptr) {
    EncodePinfoRecordsWithFill(content.fill_records, content.count, &document);
  } else {
    EncodePinfoRecords(content.records, content.count, &document);
  }
  bson_t view;
  return CompressStreamDocumentWith(FinishAsBson(&document, &view), choice, out, failure);
}

static_assert(kMaxStreamDocumentSize <= INT32_MAX, "stream sizes fit the merge's int32_t");

bool Merge(const CompressedStream& stream, const char* path, StreamKind kind,
           const std::string& bwc_id, BlackBoxFile* file) {
  // Both sizes are below the largest stream document, so they fit int32_t.
  return file->MergeStreamIntoFile(stream.bytes.get(), static_cast<int32_t>(stream.stored_length),
                                   static_cast<int32_t>(stream.decoded_size), path, kind, bwc_id);
}

// Every stream is compressed before anything is stored, so that a stream
// that cannot be leaves the file as it was.
bool CompressStreams(const WriteRequest& request, CompressedStream* main, CompressedStream* sv,
                     WriteOutcome* outcome) {
  CompressFailure why = CompressFailure::kNone;
  const Compression& choice = request.compression;
  if (!CompressMainStream(request, choice, main, &why) ||
      (request.sv.count > 0 && !CompressSvStream(request.sv, choice, sv, &why))) {
    outcome->failure = FailureOf(why);
    return false;
  }
  return true;
}

bool StoreStreams(const WriteRequest& request, bool existing, const CompressedStream& main,
                  const CompressedStream& sv, BlackBoxFile* file) {
  const bool has_sv = request.sv.count > 0;
  const char* path = request.path;
  if (existing) {
    return Merge(main, path, request.main_kind, request.main_bwc_id, file) &&
           (!has_sv || Merge(sv, path, StreamKind::kSv, std::string(), file));
  }
  if (has_sv && request.store == StoreRule::kReplaceFile) {
    return file->FinishPair(main.bytes.get(), main.stored_length, main.decoded_size, sv.bytes.get(),
                            sv.stored_length, sv.decoded_size);
  }
  // A merged SV stream finds the file just finished and is appended to it.
  return file->FinishSingle(main.bytes.get(), main.stored_length, main.decoded_size,
                            request.main_bwc_id) &&
         (!has_sv || Merge(sv, path, StreamKind::kSv, std::string(), file));
}

}  // namespace

bool WriteBlackBoxFile(const WriteRequest& request, BlackBoxFile* file, WriteOutcome* outcome) {
  WriteOutcome ignored;
  WriteOutcome& result = outcome != nullptr ? *outcome : ignored;
  result = WriteOutcome();
  const bool existing =
      request.store == StoreRule::kMergeIntoExisting && FileExistsNonEmpty(request.path);
  if (!existing && !OpenOutput(request.path, file)) {
    result = WriteOutcome{WriteFailure::kOpenOutput, LastErrorCode()};
    return false;
  }
  // Both merges go into one new version of the file, stored at the end: a
  // failure in the second leaves the file as the call found it.
  if (existing) file->HoldMergesForClose();
  CompressedStream main;
  CompressedStream sv;
  if (!CompressStreams(request, &main, &sv, &result)) return false;
  const bool stored = StoreStreams(request, existing, main, sv, file);
  const int store_error = stored ? 0 : LastErrorCode();
  if (ReportFinished(stored, request.path, file)) return true;
  result = WriteOutcome{WriteFailure::kStore, stored ? LastErrorCode() : store_error};
  return false;
}

}  // namespace bbkconv
