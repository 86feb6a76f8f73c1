// An owned file descriptor, closed when its owner goes away.
#ifndef BBKCONV_TOOLS_UNIQUE_FD_H_
#define BBKCONV_TOOLS_UNIQUE_FD_H_

#include <unistd.h>

#include <utility>

namespace bbkconv {
namespace tools {

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
      Reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  int get() const { return fd_; }
  bool is_open() const { return fd_ >= 0; }
  // Closes the descriptor, if any.
  void Reset() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
};

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_UNIQUE_FD_H_
