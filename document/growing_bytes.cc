/*
 * Keeps a growing run of bytes in malloc's heap while it is small and in an anonymous mapping once
 * it reaches a megabyte. Append and Resize both go through Reserve, which picks the new capacity
 * and the kind of storage. mapped_ records that kind, so that later growth and Release use the
 * calls that match it.
 */
#include "document/growing_bytes.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace bbkconv {
namespace {

constexpr size_t kInitialCapacity = 64 * 1024;
// From this capacity on the bytes are mapped.
constexpr size_t kMappedFrom = 1024 * 1024;

}  // namespace

bool GrowingBytes::MoveToMapping(size_t capacity) {
  void* mapped =
      mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return false;
  // The heap block is freed only after this copy, so a refused mapping leaves the old bytes in
  // place.
  if (length_ > 0) std::memcpy(mapped, bytes_, length_);
  std::free(bytes_);
  bytes_ = static_cast<uint8_t*>(mapped);
  mapped_ = true;
  return true;
}

bool GrowingBytes::Reserve(size_t n) {
  if (failed_) return false;
  if (n <= capacity_) return true;
  size_t capacity = std::max(capacity_, kInitialCapacity);
  // Appending 70,000 bytes to an empty buffer doubles 65,536 once, to 131,072, which is still
  // realloc's range.
  while (capacity < n) {
    if (capacity > SIZE_MAX / 2) {
      capacity = n;
      break;
    }
    capacity *= 2;
  }
  bool grown = false;
  if (mapped_) {
    void* moved = mremap(bytes_, capacity_, capacity, MREMAP_MAYMOVE);
    grown = moved != MAP_FAILED;
    if (grown) bytes_ = static_cast<uint8_t*>(moved);
  } else if (capacity >= kMappedFrom) {
    grown = MoveToMapping(capacity);
  } else {
    void* moved = std::realloc(bytes_, capacity);
    grown = moved != nullptr;
    if (grown) bytes_ = static_cast<uint8_t*>(moved);
  }
  if (!grown) {
    failed_ = true;
    return false;
  }
  capacity_ = capacity;
  return true;
}

bool GrowingBytes::Append(const void* bytes, size_t n) {
  // The first test keeps length_ + n from wrapping to a small number that Reserve would grant.
  if (n > SIZE_MAX - length_ || !Reserve(length_ + n)) return false;
  if (n > 0) std::memcpy(bytes_ + length_, bytes, n);
  length_ += n;
  return true;
}

bool GrowingBytes::Resize(size_t n) {
  if (!Reserve(n)) return false;
  length_ = n;
  return true;
}

void GrowingBytes::Release() {
  if (mapped_) {
    munmap(bytes_, capacity_);
  } else {
    std::free(bytes_);
  }
  bytes_ = nullptr;
  capacity_ = 0;
  length_ = 0;
  mapped_ = false;
}

}  // namespace bbkconv
