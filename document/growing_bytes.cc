#include "document/growing_bytes.h"

#include <algorithm>
#include <cstring>

namespace bbkconv {
namespace {

constexpr size_t kInitialCapacity = 64 * 1024;

}  // namespace

bool GrowingBytes::Reserve(size_t n) {
  if (failed_) return false;
  if (n <= capacity_) return true;
  size_t capacity = std::max(capacity_, kInitialCapacity);
  while (capacity < n) {
    if (capacity > SIZE_MAX / 2) {
      capacity = n;
      break;
    }
    capacity *= 2;
  }
  // realloc moves large storage by remapping its pages, without a copy.
  void* grown = std::realloc(bytes_.get(), capacity);
  if (grown == nullptr) {
    failed_ = true;
    return false;
  }
  static_cast<void>(bytes_.release());
  bytes_.reset(static_cast<uint8_t*>(grown));
  capacity_ = capacity;
  return true;
}

bool GrowingBytes::Append(const void* bytes, size_t n) {
  if (n > SIZE_MAX - length_ || !Reserve(length_ + n)) return false;
  if (n > 0) std::memcpy(bytes_.get() + length_, bytes, n);
  length_ += n;
  return true;
}

bool GrowingBytes::Resize(size_t n) {
  if (!Reserve(n)) return false;
  length_ = n;
  return true;
}

void GrowingBytes::Release() {
  bytes_.reset();
  capacity_ = 0;
  length_ = 0;
}

}  // namespace bbkconv
