// Plain bytes in storage that grows by doubling, for the writers that move
// encoded documents about before they become one stream document. A refused
// growth fails the storage for good: it then takes nothing more, so running
// out of memory is a result the caller reports.
#ifndef BBKCONV_DOCUMENT_GROWING_BYTES_H_
#define BBKCONV_DOCUMENT_GROWING_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace bbkconv {

class GrowingBytes {
 public:
  GrowingBytes() = default;
  GrowingBytes(const GrowingBytes&) = delete;
  GrowingBytes& operator=(const GrowingBytes&) = delete;

  // Appends n bytes; false, appending nothing, once the storage has failed.
  bool Append(const void* bytes, size_t n);
  // Makes the length n, keeping the bytes below it (new bytes are unset);
  // false once the storage has failed.
  bool Resize(size_t n);
  // Gives the storage back; the bytes are then none, and a failure stays.
  void Release();

  uint8_t* data() { return bytes_.get(); }
  const uint8_t* data() const { return bytes_.get(); }
  size_t size() const { return length_; }
  bool failed() const { return failed_; }

 private:
  struct FreeDeleter {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  bool Reserve(size_t n);

  std::unique_ptr<uint8_t, FreeDeleter> bytes_;
  size_t capacity_ = 0;
  size_t length_ = 0;
  bool failed_ = false;
};

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_GROWING_BYTES_H_
