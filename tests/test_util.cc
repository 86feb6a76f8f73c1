/*
 * Shared helpers for the tests: capturing the library's debug output, scratch directories, gzip,
 * JSON in one comparable form, file access and running a check without root rights. Most are
 * independent of each other, but the LogCapture methods all work on one process-wide list. Many
 * failures come back as values, such as an empty vector, a marker string or -1, so that the
 * caller's own comparison fails.
 */
#include "tests/test_util.h"

#include <bson/bson.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace bbkconv_test {
namespace {

// The handler is a plain function with no user argument, so the lines must live in static storage.
// Captures therefore can't nest: a second LogCapture clears the first one's lines, and destroying
// either removes the handler.
std::vector<std::string>& CapturedLines() {
  static std::vector<std::string> lines;
  return lines;
}

void CaptureLine(const char* text) { CapturedLines().push_back(text); }

}  // namespace

LogCapture::LogCapture() {
  CapturedLines().clear();
  SetDebugOutputHandler(&CaptureLine);
}

LogCapture::~LogCapture() { SetDebugOutputHandler(nullptr); }

// A live reference, not a snapshot: later output and Clear change what the caller sees.
const std::vector<std::string>& LogCapture::lines() const { return CapturedLines(); }

std::string LogCapture::Line(const std::string& message) { return "\nbson - " + message + "\n"; }

void LogCapture::Clear() { CapturedLines().clear(); }

// mkdtemp overwrites the six X characters in place, which is why the pattern is a writable string
// and becomes the path.
ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "bbkconv-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

SYSTEMTIME MakeTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                    uint16_t second) {
  SYSTEMTIME time{};
  time.wYear = year;
  time.wMonth = month;
  time.wDay = day;
  time.wHour = hour;
  time.wMinute = minute;
  time.wSecond = second;
  return time;
}

std::vector<uint8_t> Gzip(const std::vector<uint8_t>& data) {
  z_stream stream{};
  // 31 is 15 for the largest window plus 16, which selects the gzip wrapper.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  // deflateBound covers the worst case, so the single Z_FINISH call below can complete the stream.
  std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return result == Z_STREAM_END ? out : std::vector<uint8_t>{};
}

std::vector<uint8_t> Gunzip(const uint8_t* data, size_t size) {
  z_stream stream{};
  if (inflateInit2(&stream, 31) != Z_OK) return {};
  std::vector<uint8_t> out;
  uint8_t chunk[65536];
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  int result = Z_OK;
  // Each round drains up to 65536 bytes: 150000 bytes of output arrive as 65536, 65536 and 18928.
  // Truncated input ends the loop with Z_BUF_ERROR.
  while (result == Z_OK) {
    stream.next_out = chunk;
    stream.avail_out = sizeof(chunk);
    result = inflate(&stream, Z_NO_FLUSH);
    out.insert(out.end(), chunk, chunk + (sizeof(chunk) - stream.avail_out));
  }
  inflateEnd(&stream);
  // Bytes left after the gzip member count as failure, so the input must be exactly one member.
  if (result != Z_STREAM_END || stream.avail_in != 0) return {};
  return out;
}

// The document borrows data without copying it. The canonical form keeps types apart: an int32 3
// is written as {"$numberInt":"3"}, unlike a double 3.
std::string CanonicalJson(const uint8_t* data, size_t size) {
  bson_t document;
  if (!bson_init_static(&document, data, size)) return "<invalid>";
  char* json = bson_as_canonical_extended_json(&document, nullptr);
  if (json == nullptr) return "<invalid>";
  std::string text(json);
  bson_free(json);
  return text;
}

// Sends expected JSON through the same formatter, so spacing in the literal doesn't affect a
// comparison.
std::string CanonicalFromJson(const std::string& json) {
  bson_error_t error;
  bson_t* document = bson_new_from_json(reinterpret_cast<const uint8_t*>(json.data()),
                                        static_cast<ssize_t>(json.size()), &error);
  if (document == nullptr) return std::string("<bad expected json: ") + error.message + ">";
  std::string text = CanonicalJson(bson_get_data(document), document->len);
  bson_destroy(document);
  return text;
}

// The image starts with a JSON header ended by a NUL; the first flow entry gives the offset and
// length of the bytes returned.
std::vector<uint8_t> FirstStreamMember(const std::vector<uint8_t>& image) {
  const void* nul = std::memchr(image.data(), '\0', image.size());
  if (nul == nullptr) return {};
  const size_t header_length = static_cast<size_t>(static_cast<const uint8_t*>(nul) - image.data());
  bson_error_t error;
  bson_t* header = bson_new_from_json(image.data(), static_cast<ssize_t>(header_length), &error);
  if (header == nullptr) return {};
  bson_iter_t iter;
  int64_t spos = -1;
  int64_t assize = -1;
  if (bson_iter_init(&iter, header) && bson_iter_find_descendant(&iter, "flow.0.spos", &iter)) {
    spos = bson_iter_as_int64(&iter);
  }
  // The first search moved the iterator, so it starts again from the header.
  if (bson_iter_init(&iter, header) && bson_iter_find_descendant(&iter, "flow.0.assize", &iter)) {
    assize = bson_iter_as_int64(&iter);
  }
  bson_destroy(header);
  // Subtracting avoids overflow in spos + assize: with 100 bytes and assize 40, spos may be at
  // most 60. A missing field stays -1 and is rejected.
  if (spos < 0 || assize <= 0 || static_cast<uint64_t>(assize) > image.size() ||
      static_cast<uint64_t>(spos) > image.size() - static_cast<uint64_t>(assize)) {
    return {};
  }
  return std::vector<uint8_t>(image.begin() + spos, image.begin() + spos + assize);
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

std::vector<std::string> DirectoryNames(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order, so sorting makes the result comparable.
  std::sort(names.begin(), names.end());
  return names;
}

// The check runs in a forked child, and only its bool comes back: 0 for true, 1 for false.
// Flushing first keeps buffered output from being written twice.
int RunUnprivileged(const std::function<bool()>& check) {
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child == 0) {
    // The group must go first, since after setuid the process may no longer change it.
    if (geteuid() == 0 && (setgid(kUnprivilegedId) != 0 || setuid(kUnprivilegedId) != 0)) {
      _exit(kCannotDropPrivileges);
    }
    // _exit skips the exit handlers and static destructors inherited from the test process.
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

}  // namespace bbkconv_test
