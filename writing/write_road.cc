#include "writing/write_road.h"

#include "records/bson_document.h"
#include "records/pinfo_encoder.h"
#include "writing/item_array_document.h"
#include "writing/stream_compressor.h"
#include "writing/write_steps.h"

namespace bbkconv {
namespace {

bool CompressMainStream(const MainStreamSpec& spec, CompressedStream* out) {
  ItemArrayDocument document("bson");
  BuildMainStream(spec, &document);
  return CompressStreamDocument(document.Finish(), out);
}

bool CompressSvStream(const SvStreamSpec& spec, CompressedStream* out) {
  BsonDocument document;
  if (spec.fill_records != nullptr) {
    EncodePinfoRecordsWithFill(spec.fill_records, spec.count, document.get());
  } else {
    EncodePinfoRecords(spec.records, spec.count, document.get());
  }
  return CompressStreamDocument(document.get(), out);
}

}  // namespace

bool WriteBlackBoxFile(const WriteRequest& request, BlackBoxFile* file) {
  if (!OpenOutput(request.path, file)) return false;

  CompressedStream main;
  if (!CompressMainStream(request.main, &main)) return false;
  const bool has_sv = request.sv.count > 0;
  CompressedStream sv;
  if (has_sv && !CompressSvStream(request.sv, &sv)) return false;

  bool stored = false;
  if (has_sv) {
    stored = file->FinishPair(main.bytes.get(), main.stored_length, main.decoded_size,
                              sv.bytes.get(), sv.stored_length, sv.decoded_size);
  } else {
    stored = file->FinishSingle(main.bytes.get(), main.stored_length, main.decoded_size,
                                request.main_bwc_id);
  }
  return ReportFinished(stored, request.path, file);
}

}  // namespace bbkconv
