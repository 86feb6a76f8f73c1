// BlackBoxFile: the container object through which every writer and reader
// handles one black-box file. It lives inside a single call.
#ifndef BBKCONV_CONTAINER_BLACK_BOX_FILE_H_
#define BBKCONV_CONTAINER_BLACK_BOX_FILE_H_

#include <json/value.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "container/directory.h"
#include "container/file_format.h"
#include "container/format_version.h"
#include "platform/file.h"
#include "platform/file_replacement.h"

namespace bbkconv {

struct HeaderLayout;
struct StreamPiece;

// Bytes from std::malloc, released with std::free: a buffer a host may take.
struct FreeBytes {
  void operator()(uint8_t* bytes) const;
};
using MallocedBytes = std::unique_ptr<uint8_t, FreeBytes>;

class BlackBoxFile {
 public:
  BlackBoxFile() = default;
  BlackBoxFile(const BlackBoxFile&) = delete;
  BlackBoxFile& operator=(const BlackBoxFile&) = delete;

  // Header fields. Writers fill them before opening; readers fill them from
  // the header they load. Texts are byte strings, passed through unchanged.
  int32_t st = 0;       // time key at which the data begins; 0 when unset
  int32_t et = 0;       // time key at which the data ends; 0 when unset
  std::string version;  // the header's "version"; see format_version()
  std::string terid, cmp, lce, dbv, dmcu;
  std::array<std::string, kInputCount> io;
  std::string date;
  std::string bwc;
  int32_t ziptype = 0;

  // What the version text means for the layout.
  FormatVersion format_version() const { return FormatVersion(version); }
  // The streams of the file the object read, or of the file it last wrote
  // by appending or merging (as a reader reads that file's header). A parse
  // takes a directory only once it passes every check; a failed one leaves
  // none, or for version 1.0.0 one stream without a position.
  const Directory& directory() const { return directory_; }

  // Writing. The object's output is a new version of its file (see
  // platform/file_replacement.h): until Close stores it, the file at the
  // path keeps its former content, or stays missing. A finishing operation
  // writes header text, padding, separator and streams in one pass from
  // offset 0; one that fails discards the output.

  // Discards what the object holds, opens a new version of path as the
  // output and builds the header value. Logs "Open file failed " + path and
  // returns false when the output cannot be opened.
  bool OpenForWrite(const char* path);
  // Builds the header value from the fields, touching no file. Always true.
  bool BuildHeaderValue();
  // Writes a file with one stream. For the directory versions the entry has
  // kind 1, or in version 1.1.0 kind 3 when bwc_id is not empty (with "bwc").
  // REQUIRES: OpenForWrite succeeded. Returns true when every byte was
  // written and flushed.
  bool FinishSingle(const uint8_t* stream, uint32_t stored_length, uint32_t decoded_size,
                    const std::string& bwc_id);
  // Writes a file with a BBK stream (kind 1) and an SV stream (kind 2).
  // REQUIRES: OpenForWrite succeeded and the version is 1.0.1 or 1.0.2.
  bool FinishPair(const uint8_t* stream1, uint32_t length1, uint32_t size1, const uint8_t* stream2,
                  uint32_t length2, uint32_t size2);
  // Replaces path with the streams of the file loaded for appending and one
  // new stream after them, stored before returning. REQUIRES: the buffer
  // and the directory hold that file (the path may be the same
  // file). Returns false, logging nothing and leaving path as it was, when
  // path cannot be replaced, the directory does not fit the buffer, or a
  // byte could not be stored.
  bool AppendStream(const uint8_t* stream, uint32_t length, uint32_t size, StreamKind stream_kind,
                    const char* path);
  // As AppendStream, writing the file into output, an open empty file, and
  // leaving it open. Returns false when the directory does not fit the
  // buffer or a byte could not be written.
  bool AppendStreamTo(File* output, const uint8_t* stream, uint32_t length, uint32_t size,
                      StreamKind stream_kind);
  // Makes each later MergeStreamIntoFile leave its result as the output,
  // for Close to store: the merges of one call then replace the file once.
  void HoldMergesForClose() { hold_merges_ = true; }
  // Drops the output, if any; the file keeps its former content.
  void DiscardOutput() { output_.Discard(); }

  // Reading. The object keeps the whole file in its buffer while it lives
  // and decodes streams from that copy. Every failure logs its reason
  // (except where said) and leaves the object with what was read so far.

  // Closes what the object holds, reads path whole into the buffer and
  // returns ParseHeader over it; the input stays open until Close. Logs
  // "Open file failed " + path, "Memory not enough for read buffer!" or
  // "Read file failed!" when the file cannot be read.
  bool LoadFile(const char* path);
  // Parses the header of a file image of length bytes, fills the header
  // fields and the directory, and checks that every stream lies inside
  // the bytes. Keeps its own copy of the bytes unless they are the
  // object's buffer. Returns false without a message for null bytes or a
  // length that is not positive. The texts, "st", "et" and "io" are read
  // for versions 1.0.2 and 1.1.0 only.
  bool ParseHeader(const uint8_t* bytes, int32_t length);
  // The index of the first stream with this kind and BWC id (byte for
  // byte), or -1 after logging "no matched stream: stream name = " kind
  // ", bwcid = " id. A version 1.0.0 stream is kUnnamed with an empty id.
  int32_t FindStream(StreamKind stream_kind, const std::string& bwc_id) const;
  // Decodes stream index into a new buffer owned by *out, of *length bytes;
  // the gzip storage types leave at least one NUL after them, and storage
  // type 1 counts the NUL it adds. Fails without a message for an index
  // outside the directory, no buffer, a stream that is empty or outside the
  // buffer, or an unknown storage type; logs "Memory allow failed!" when
  // the decoded size is not one a stream document can have or cannot be
  // allocated, and "GZipExtract failed!" when the member cannot be decoded.
  // The index is one of directory().
  bool ExtractStream(int32_t index, std::unique_ptr<uint8_t[]>* out, int32_t* length) const;
  // As ExtractStream, into a buffer from std::malloc with one NUL more after
  // the buffer ExtractStream fills, so that a NUL always follows the *length
  // bytes; for handing the decoded bytes to a host without a copy.
  bool ExtractStreamMalloced(int32_t index, MallocedBytes* out, int32_t* length) const;
  // As the two above, inflating with GzipExtractPreferLibdeflate: the same
  // results, bytes and log lines, faster. The C interface's reads use them;
  // the legacy exports keep zlib alone.
  bool ExtractStreamFast(int32_t index, std::unique_ptr<uint8_t[]>* out, int32_t* length) const;
  bool ExtractStreamMallocedFast(int32_t index, MallocedBytes* out, int32_t* length) const;
  // The gzip member of stream index and the stream's decoded size, for a
  // reader that inflates it a piece at a time (container/gzip_member_inflater.h):
  // false where ExtractStream fails before it inflates, with its log line.
  // The member lies in the object's buffer. REQUIRES: IsGzipStorage(ziptype)
  // and !IsBase64Storage(ziptype).
  bool FindGzipMember(int32_t index, const uint8_t** member, uint32_t* length,
                      uint32_t* decoded_size) const;
  // 2 for a version 1.0.2 file, else 0: the status decoders' form selector.
  int32_t FormatSelector() const;
  // As LoadFile, without closing what the object holds first (the input is
  // closed again), ending with ParseForAppend.
  bool LoadForAppend(const char* path);
  // As ParseHeader, for a version 1.0.1 or 1.0.2 file that is to receive one
  // more stream (any other version: false without a message), keeping each
  // entry's end for the copy. The header texts are not read.
  bool ParseForAppend(const uint8_t* bytes, int32_t length);

  // Puts one stream into the black-box file at path. When the file has a
  // stream of this kind and BWC id, the new one replaces it if its decoded
  // size is larger, and otherwise the file stays as it is ("no need cover",
  // true); without one the stream is appended. When the object holds an
  // output (OpenForWrite, or a merge held for Close), the file is that
  // output, which receives the result; otherwise it is the file at path,
  // and the result is a new version of it, stored before returning unless
  // HoldMergesForClose was called. A missing or empty file is written with
  // FinishSingle through the object's output; one that exists but cannot be
  // opened, or opened for writing, is refused. On any failure the output is
  // discarded and the file at path keeps its former bytes. A file without a
  // stream directory (version 1.0.0), or whose directory names bytes
  // outside it, is refused. REQUIRES: length >= 0 and size >= 0.
  bool MergeStreamIntoFile(const uint8_t* stream, int32_t length, int32_t size, const char* path,
                           StreamKind stream_kind, const std::string& bwc_id);

  // Stores the output, if any (FileReplacement::Commit), closes the input
  // and frees the buffer. Returns false when the output could not be
  // stored; the file at its path then keeps its former content.
  bool Close();

  const Json::Value& header() const { return header_; }
  // Takes the device texts, time keys and input names of the loaded header
  // into the fields, which LoadForAppend leaves as they are, so that a
  // merge rewrites the header with the file's own texts.
  void KeepOwnHeaderTexts() { TakeDeviceFields(header_); }

 private:
  // The body of every ExtractStream form; Bytes is the owner they fill,
  // prefer_libdeflate picks the inflater.
  template <typename Bytes>
  bool ExtractInto(int32_t index, bool prefer_libdeflate, Bytes* out, int32_t* length) const;
  // Adds the header keys shared by every version: texts, "st"/"et", "io".
  void AddCommonHeaderKeys(Json::Value* header) const;
  // True when the directory names only bytes of the buffer, from each
  // entry's offset to its end, and there is room for one more stream.
  bool CanAppend() const;

  // Reading helpers shared by the parse operations and stream replacement.
  static bool ReadWholeFile(File* input, std::vector<uint8_t>* bytes);
  bool TakeOwnCopy(const uint8_t* bytes, int32_t length);
  void TakeIdentity(const Json::Value& header);
  void TakeDeviceFields(const Json::Value& header);
  bool ParseDirectory();
  bool ParseSingleStream();
  // MergeStreamIntoFile but for discarding the output when it fails.
  bool MergeIntoOutput(const uint8_t* stream, int32_t length, int32_t size, const char* path,
                       StreamKind stream_kind, const std::string& bwc_id);
  // Writes the whole file into the output; on failure discards it.
  bool WriteOutput(const HeaderLayout& layout, const std::vector<StreamPiece>& pieces);

  File file_;  // the input
  FileReplacement output_;
  bool hold_merges_ = false;
  Json::Value header_;
  Directory directory_;
  std::vector<uint8_t> buffer_;
};

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_BLACK_BOX_FILE_H_
