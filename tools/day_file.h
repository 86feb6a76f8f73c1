// A black-box file opened through the library's C interface: its header,
// its stream directory and the decoded bytes of a stream.
#ifndef BBKCONV_TOOLS_DAY_FILE_H_
#define BBKCONV_TOOLS_DAY_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bbkconv/bbk.h"

namespace bbkconv {
namespace tools {

// Stream kinds of the directory, as the C interface numbers them.
constexpr int32_t kStreamKindBbk = BBK_STREAM_STATUS;
constexpr int32_t kStreamKindSv = BBK_STREAM_PERSONNEL;
constexpr int32_t kStreamKindBwc = BBK_STREAM_CAMERA;

// True for the storage types whose streams hold BSON documents.
inline bool IsBsonStorage(int32_t storage_type) {
  return storage_type == BBK_STORAGE_RAW_BSON || storage_type == BBK_STORAGE_GZIP_BSON ||
         storage_type == BBK_STORAGE_BASE64_GZIP_BSON;
}

// Reads the file at path whole into *bytes. False, with *reason set to a
// short text ("is a directory", "cannot open: " and the system's reason),
// when it is a directory, cannot be opened or read, or is larger than any
// black-box file.
bool ReadFileImage(const std::string& path, std::vector<uint8_t>* bytes, std::string* reason);

// True when path opens for reading and is no directory; else false with
// *reason set as ReadFileImage sets it.
bool CheckReadable(const std::string& path, std::string* reason);

// Decoded stream bytes the library allocated, released with bbk_free.
struct LibraryBytes {
  void operator()(uint8_t* bytes) const { bbk_free(bytes); }
};
using StreamBytes = std::unique_ptr<uint8_t, LibraryBytes>;

class DayFile {
 public:
  DayFile() = default;
  DayFile(const DayFile&) = delete;
  DayFile& operator=(const DayFile&) = delete;

  // Parses a file image (the library keeps its own copy) and reads its
  // header and directory. False when it is not a black-box file; the
  // library's diagnostic lines say why, and *reason holds what its error
  // adds beyond them (empty for a file that is not one).
  bool Open(const std::vector<uint8_t>& image, std::string* reason);

  // REQUIRES for the accessors: Open succeeded.
  const bbk_header_t& header() const { return header_; }
  int32_t stream_count() const { return static_cast<int32_t>(streams_.size()); }
  // REQUIRES: 0 <= index < stream_count(). Texts live as long as the object.
  const bbk_stream_info_t& stream(int32_t index) const { return streams_[index]; }
  std::string camera_id(int32_t index) const { return streams_[index].camera_id; }
  // The library's handle, for cursors; lives as long as the object.
  const bbk_file_t* handle() const { return handle_.get(); }

  // Decodes stream index into *bytes of *size bytes, one NUL after them.
  // False, with *error filled, when it cannot be decoded.
  bool ReadStream(int32_t index, StreamBytes* bytes, size_t* size, bbk_error_t* error) const;

 private:
  struct Closer {
    void operator()(bbk_file_t* file) const { bbk_file_close(file); }
  };

  std::unique_ptr<bbk_file_t, Closer> handle_;
  bbk_header_t header_{};
  std::vector<bbk_stream_info_t> streams_;
};

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_DAY_FILE_H_
