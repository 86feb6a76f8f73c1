// The road of every write export: build each stream document, compress it,
// then store the streams in one go and log the outcome. The exports differ
// only in what they put into the BlackBoxFile and the WriteRequest.
#ifndef BBKCONV_WRITING_WRITE_ROAD_H_
#define BBKCONV_WRITING_WRITE_ROAD_H_

#include <cstdint>
#include <functional>
#include <string>

#include "bbkconv/pinfo_record.h"
#include "container/black_box_file.h"
#include "container/compression.h"
#include "container/file_format.h"
#include "container/gzip_codec.h"
#include "writing/main_stream.h"
#include "writing/streamed_main_stream.h"

namespace bbkconv {

enum class StoreRule {
  // Create or replace the output; one stream is finished alone, a main and
  // an SV stream as a pair.
  kReplaceFile,
  // Never truncate a file with content: a non-empty output receives each
  // stream through MergeStreamIntoFile; a missing or empty one is created
  // with the main stream alone, and an SV stream is then merged into it.
  kMergeIntoExisting,
  // Replace the output whatever it holds, laid out as kMergeIntoExisting
  // lays out a new file: the same bytes as that rule gives a missing output.
  kReplaceAsNewFile,
};

// Why WriteBlackBoxFile failed; system_error is the errno of a failed open
// or store, else 0.
enum class WriteFailure { kNone, kOpenOutput, kOutOfMemory, kDocumentTooLarge, kCompress, kStore };
struct WriteOutcome {
  WriteFailure failure = WriteFailure::kNone;
  int system_error = 0;
};

// The SV stream: the pinfo document of the people records; none when count
// is 0. With the fill option the records are written through fill_records.
struct SvStreamContent {
  const PinfoRecord* records = nullptr;
  PinfoRecord* fill_records = nullptr;  // the same records, when filling
  size_t count = 0;
};

struct WriteRequest {
  const char* path = nullptr;
  StoreRule store = StoreRule::kReplaceFile;
  MainStreamContent main;
  SvStreamContent sv;
  StreamKind main_kind = StreamKind::kBbk;  // the kind under which the main stream is merged
  std::string main_bwc_id;                  // BWC id of the main stream
  Compression compression;                  // zlib at its default level unless set
  // Called once the main stream's document is built, before it is
  // compressed: the main records are not read after it, so the caller may
  // release them and let the compressed bytes take their place.
  std::function<void()> main_built;
  // When set, the main stream's status documents were encoded as their
  // records came: main holds the other families only, and the document is
  // finished from both.
  StreamedMainStream* streamed_main = nullptr;
};

// Opens the output unless it is merged into (logging "Open file failed!" +
// path on failure), builds and compresses every stream before storing
// anything, stores them, and logs "WriteJsonFile OK " or "WriteJsonFile
// failed! " + path. Everything goes into one new version of the file, put
// in place only at the end: a call that fails (a stream that cannot be
// compressed fails it with its own line) leaves no new file and an
// existing one unchanged. A second store is not attempted when the first
// failed. When outcome is given it receives the reason of a failure.
// REQUIRES: request.path is not null; file's header fields are set.
bool WriteBlackBoxFile(const WriteRequest& request, BlackBoxFile* file,
                       WriteOutcome* outcome = nullptr);

}  // namespace bbkconv

#endif  // BBKCONV_WRITING_WRITE_ROAD_H_
