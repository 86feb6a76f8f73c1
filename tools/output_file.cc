#include "tools/output_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bbkconv {
namespace tools {
namespace {

constexpr char kStdoutName[] = "-";
constexpr char kTempSuffix[] = ".bbkconv-XXXXXX";
constexpr mode_t kCreateMode = 0666;

std::string DirectoryPrefix(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string TempDirectoryPrefix() {
  const char* dir = std::getenv("TMPDIR");
  std::string prefix = dir != nullptr && *dir != '\0' ? dir : "/tmp";
  if (prefix.back() != '/') prefix.push_back('/');
  return prefix;
}

// mkstemp creates files readable by the owner only; the output gets the
// permissions any new file of the user gets.
void ApplyUmask(int fd) {
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, kCreateMode & ~mask);
}

// A target that exists and is no regular file (a device such as /dev/null,
// a pipe) is written in place: renaming over it would replace it.
bool IsSpecialFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

std::string ErrorText(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

OutputFile::~OutputFile() {
  if (stream_ != nullptr && stream_ != stdout) std::fclose(stream_);
  if (!committed_ && !temp_path_.empty()) std::remove(temp_path_.c_str());
}

bool OutputFile::CreateTemporary(const std::string& prefix, std::string* error) {
  std::string pattern = prefix + kTempSuffix;
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    *error = ErrorText("cannot create a temporary file for", target_);
    return false;
  }
  temp_path_ = name.data();
  ApplyUmask(fd);
  stream_ = fdopen(fd, "wb");
  if (stream_ == nullptr) {
    close(fd);
    *error = ErrorText("cannot open", temp_path_);
    return false;
  }
  return true;
}

bool OutputFile::OpenStream(const std::string& path, std::string* error) {
  target_ = path;
  if (path == kStdoutName) {
    to_stdout_ = true;
    stream_ = stdout;
    return true;
  }
  if (IsSpecialFile(path)) {
    in_place_ = true;
    stream_ = std::fopen(path.c_str(), "wb");
    if (stream_ == nullptr) {
      *error = ErrorText("cannot open", path);
      return false;
    }
    return true;
  }
  return CreateTemporary(DirectoryPrefix(path), error);
}

bool OutputFile::OpenForLibrary(const std::string& path, std::string* error) {
  target_ = path;
  to_stdout_ = path == kStdoutName;
  in_place_ = !to_stdout_ && IsSpecialFile(path);
  const bool beside = !to_stdout_ && !in_place_;
  if (!CreateTemporary(beside ? DirectoryPrefix(path) : TempDirectoryPrefix(), error)) {
    return false;
  }
  std::fclose(stream_);
  stream_ = nullptr;
  return true;
}

bool OutputFile::CopyTemporaryToTarget(std::string* error) {
  FILE* in = std::fopen(temp_path_.c_str(), "rb");
  if (in == nullptr) {
    *error = ErrorText("cannot read", temp_path_);
    return false;
  }
  FILE* out = to_stdout_ ? stdout : std::fopen(target_.c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    *error = ErrorText("cannot open", target_);
    return false;
  }
  std::vector<char> chunk(1 << 16);
  bool ok = true;
  size_t n = 0;
  while (ok && (n = std::fread(chunk.data(), 1, chunk.size(), in)) > 0) {
    ok = std::fwrite(chunk.data(), 1, n, out) == n;
  }
  ok = ok && std::ferror(in) == 0;
  std::fclose(in);
  ok = std::fflush(out) == 0 && ok;
  if (out != stdout) ok = std::fclose(out) == 0 && ok;
  if (!ok) {
    *error = "cannot write " + target_;
    return false;
  }
  return true;
}

bool OutputFile::Commit(std::string* error) {
  if (stream_ != nullptr && (stream_ == stdout || in_place_)) {
    bool ok = std::fflush(stream_) == 0 && std::ferror(stream_) == 0;
    if (stream_ != stdout) ok = std::fclose(stream_) == 0 && ok;
    stream_ = nullptr;
    if (!ok) {
      *error = "cannot write " + target_;
      return false;
    }
    committed_ = true;
    return true;
  }
  if (stream_ != nullptr) {
    const bool written = std::fflush(stream_) == 0 && std::ferror(stream_) == 0 &&
                         fsync(fileno(stream_)) == 0;
    const bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!written || !closed) {
      *error = ErrorText("cannot write", target_);
      return false;
    }
  }
  if (to_stdout_ || in_place_) {
    if (!CopyTemporaryToTarget(error)) return false;
    std::remove(temp_path_.c_str());
    committed_ = true;
    return true;
  }
  if (std::rename(temp_path_.c_str(), target_.c_str()) != 0) {
    *error = ErrorText("cannot rename the output to", target_);
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace tools
}  // namespace bbkconv
