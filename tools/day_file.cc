/*
 * Turns a path into an opened black-box file in two steps: the whole file is read into a byte
 * vector, then DayFile hands that image to the library and takes the header and stream directory
 * from it. No stream is decoded until ReadStream asks for it. ReadFileImage and CheckReadable
 * share one opening routine and give reasons that do not name the file, so the caller puts the
 * name in front.
 */
#include "day_file.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

namespace bbkconv {
namespace tools {
namespace {

// The library indexes a file with signed 32-bit positions.
constexpr int64_t kMaxImageSize = std::numeric_limits<int32_t>::max();

constexpr char kIsADirectory[] = "is a directory";

// "what: " and the text of errno.
std::string SystemReason(const char* what) {
  // Has to run straight after the failing call, since a later call may overwrite errno.
  return std::string(what) + ": " + std::strerror(errno);
}

struct CloseFile {
  void operator()(FILE* file) const { std::fclose(file); }
};

// Measures by seeking to the end, then rewinds so that the read that follows starts at byte 0. An
// input that cannot seek, such as a pipe, gives -1.
int64_t LengthOf(FILE* file) {
  if (fseeko(file, 0, SEEK_END) != 0) return -1;
  const off_t length = ftello(file);
  if (length < 0 || std::fseek(file, 0, SEEK_SET) != 0) return -1;
  return static_cast<int64_t>(length);
}

using FilePtr = std::unique_ptr<FILE, CloseFile>;

// The file at path open for reading; null, with *reason set, when it cannot
// be opened or is a directory (which opens for reading, and whose length
// says nothing).
FilePtr OpenImageFile(const std::string& path, std::string* reason) {
  FilePtr file(std::fopen(path.c_str(), "rb"));
  if (file == nullptr) {
    *reason = SystemReason("cannot open");
    return nullptr;
  }
  struct stat status;
  if (fstat(fileno(file.get()), &status) == 0 && S_ISDIR(status.st_mode)) {
    *reason = kIsADirectory;
    return nullptr;
  }
  return file;
}

}  // namespace

bool CheckReadable(const std::string& path, std::string* reason) {
  return OpenImageFile(path, reason) != nullptr;
}

bool ReadFileImage(const std::string& path, std::vector<uint8_t>* bytes, std::string* reason) {
  const FilePtr file = OpenImageFile(path, reason);
  if (file == nullptr) return false;
  const int64_t length = LengthOf(file.get());
  if (length < 0) {
    *reason = SystemReason("cannot read");
    return false;
  }
  // Tested before the allocation, so that an oversized file costs no memory: 2147483647 bytes
  // pass, 2147483648 are refused.
  if (length > kMaxImageSize) {
    *reason = std::to_string(length) + " bytes, more than a black-box file holds (" +
              std::to_string(kMaxImageSize) + ")";
    return false;
  }
  try {
    bytes->assign(static_cast<size_t>(length), 0);
  } catch (const std::bad_alloc&) {
    *reason = "out of memory for its " + std::to_string(length) + " bytes";
    return false;
  }
  // A short count without a stream error means that the end came early, as when the file is
  // truncated after it was measured. An empty file asks for 0 bytes and succeeds; DayFile::Open
  // then rejects it.
  if (std::fread(bytes->data(), 1, bytes->size(), file.get()) != bytes->size()) {
    *reason = std::ferror(file.get()) != 0
                  ? SystemReason("cannot read")
                  : "cannot read: it ended before its " + std::to_string(length) + " bytes";
    return false;
  }
  return true;
}

bool DayFile::Open(const std::vector<uint8_t>& image, std::string* reason) {
  reason->clear();
  // An empty file is no black-box file, and has nothing to say why.
  if (image.empty()) return false;
  bbk_file_t* opened = nullptr;
  bbk_error_t error;
  if (bbk_file_open_image(image.data(), image.size(), BBK_IMAGE_COPY, &opened, &error) != BBK_OK) {
    if (error.code != BBK_EFORMAT) *reason = error.message;
    return false;
  }
  handle_.reset(opened);
  if (bbk_file_header(handle_.get(), &header_, &error) != BBK_OK) {
    *reason = error.message;
    return false;
  }
  // A negative count is taken as 0, because the cast to size_t would turn -1 into an enormous
  // size. stream_count() is the size of this vector, so the loop below stays within it.
  streams_.assign(static_cast<size_t>(header_.stream_count > 0 ? header_.stream_count : 0),
                  bbk_stream_info_t{});
  for (int32_t i = 0; i < stream_count(); ++i) {
    if (bbk_file_stream_info(handle_.get(), i, &streams_[i], &error) != BBK_OK) {
      *reason = error.message;
      return false;
    }
  }
  return true;
}

bool DayFile::ReadStream(int32_t index, StreamBytes* bytes, size_t* size,
                         bbk_error_t* error) const {
  uint8_t* decoded = nullptr;
  // The caller's buffer is replaced only after a successful decode.
  if (bbk_file_read_stream(handle_.get(), index, &decoded, size, error) != BBK_OK) return false;
  bytes->reset(decoded);
  return true;
}

}  // namespace tools
}  // namespace bbkconv
