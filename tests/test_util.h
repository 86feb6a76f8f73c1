// Shared test helpers: log capture through the debug-output handler, a
// scratch directory, file access, gzip and BSON read independently of the
// library, and a check run without privileges.
#ifndef BBKCONV_TESTS_TEST_UTIL_H_
#define BBKCONV_TESTS_TEST_UTIL_H_

#include <bbkconv/debug_output.h>
#include <bbkconv/system_time.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace bbkconv_test {

// Captures every diagnostic line while it lives. Not thread-safe; tests run
// on one thread.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<std::string>& lines() const;
  // The full text of one line: "\nbson - " + message + "\n".
  static std::string Line(const std::string& message);
  void Clear();
};

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes away.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of name inside the directory, as text.
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A time with day of week and milliseconds 0.
SYSTEMTIME MakeTime(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute,
                    uint16_t second);

// One gzip member of data, independently of the library.
std::vector<uint8_t> Gzip(const std::vector<uint8_t>& data);
// Inflates one gzip member independently of the library; empty on error.
std::vector<uint8_t> Gunzip(const uint8_t* data, size_t size);
inline std::vector<uint8_t> Gunzip(const std::vector<uint8_t>& member) {
  return Gunzip(member.data(), member.size());
}
// A BSON document as canonical extended JSON (types and key order visible);
// "<invalid>" when the bytes are not a document.
std::string CanonicalJson(const uint8_t* data, size_t size);
inline std::string CanonicalJson(const std::vector<uint8_t>& bytes) {
  return CanonicalJson(bytes.data(), bytes.size());
}
// Canonical extended JSON of the document given as relaxed JSON text, for
// writing expected documents by hand.
std::string CanonicalFromJson(const std::string& json);
// The first stream of a file image as stored, a gzip member, where the
// "spos" and "assize" of the header text's first "flow" entry place it;
// empty when they do not place it inside the image.
std::vector<uint8_t> FirstStreamMember(const std::vector<uint8_t>& image);

std::vector<uint8_t> ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes);
bool FileExists(const std::string& path);
// The names of the entries of dir, sorted.
std::vector<std::string> DirectoryNames(const std::filesystem::path& dir);

// The account a privileged test process drops to, so that permission bits
// bind it.
constexpr uid_t kUnprivilegedId = 65534;
// RunUnprivileged's result when a privileged process cannot drop to it.
constexpr int kCannotDropPrivileges = 77;

// Runs check in a child process, as kUnprivilegedId when the test runs
// privileged: 0 when check holds, 1 when not, kCannotDropPrivileges, or -1
// when the child cannot be made or does not exit.
int RunUnprivileged(const std::function<bool()>& check);

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_TEST_UTIL_H_
