// BlackBoxFile: the container object through which every writer and reader
// handles one black-box file. It lives inside a single call.
#ifndef BBKCONV_CONTAINER_BLACK_BOX_FILE_H_
#define BBKCONV_CONTAINER_BLACK_BOX_FILE_H_

#include <json/value.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "container/file_format.h"
#include "platform/file.h"

namespace bbkconv {

class BlackBoxFile {
 public:
  BlackBoxFile() = default;
  BlackBoxFile(const BlackBoxFile&) = delete;
  BlackBoxFile& operator=(const BlackBoxFile&) = delete;

  // Header fields. Writers fill them before opening; readers fill them from
  // the header they load. Texts are byte strings, passed through unchanged.
  int32_t st = 0;  // time key at which the data begins; 0 when unset
  int32_t et = 0;  // time key at which the data ends; 0 when unset
  int32_t stream_count = 0;
  int32_t is_version_102 = 0;
  std::array<std::string, kMaxStreams> bwc_ids;
  std::string version;
  std::string terid, cmp, lce, dbv, dmcu;
  std::array<std::string, kInputCount> io;
  std::string date;
  std::string bwc;
  int32_t ziptype = 0;

  // The stream table, filled by the readers.
  std::array<int32_t, kMaxStreams> spos{};
  std::array<int32_t, kMaxStreams> assize{};
  std::array<int32_t, kMaxStreams> bsize{};
  std::array<int32_t, kMaxStreams> kind{};
  // The directory of a file loaded to receive one more stream.
  std::array<int32_t, kMaxStreams> append_bsize{};
  std::array<int32_t, kMaxStreams> append_assize{};
  std::array<int32_t, kMaxStreams> append_spos{};
  std::array<int32_t, kMaxStreams> append_epos{};

  // Writing. Until a finishing operation the output file stays empty; the
  // finishing operation writes header text, padding, separator and streams
  // in one pass from offset 0.

  // Closes what the object holds, creates or truncates path and builds the
  // header value. Logs "Open file failed " + path and returns false when the
  // file cannot be opened.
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
  bool FinishPair(const uint8_t* stream1, uint32_t length1, uint32_t size1,
                  const uint8_t* stream2, uint32_t length2, uint32_t size2);
  // Rewrites path with the streams of the file loaded for appending and one
  // new stream after them. REQUIRES: the buffer and the append_* directory
  // hold that file (the path may be the same file). Returns false, logging
  // nothing, when path cannot be opened, the directory does not fit the
  // buffer, or a byte could not be written.
  bool AppendStream(const uint8_t* stream, uint32_t length, uint32_t size, int32_t stream_kind,
                    const char* path);

  // Closes the file, if open, and frees the buffer. Returns false when data
  // still buffered for the file could not be written.
  bool Close();

  const Json::Value& header() const { return header_; }

 private:
  // Adds the header keys shared by every version: texts, "st"/"et", "io".
  void AddCommonHeaderKeys(Json::Value* header) const;
  bool IsDirectoryVersion() const;

  File file_;
  Json::Value header_;
  std::vector<uint8_t> buffer_;
};

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_BLACK_BOX_FILE_H_
