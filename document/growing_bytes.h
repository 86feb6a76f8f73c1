// Plain bytes in storage that grows by doubling, for the writers that move
// encoded documents about before they become one stream document. A refused
// growth fails the storage for good: it then takes nothing more, so running
// out of memory is a result the caller reports.
//
// Past a megabyte the bytes live in a mapping of their own, which grows in
// place or moves by remapping its pages, never by a copy, and which goes
// back to the system whole: a buffer that doubles in the allocator's heap
// leaves each of its former sizes behind as free but resident memory.
#ifndef BBKCONV_DOCUMENT_GROWING_BYTES_H_
#define BBKCONV_DOCUMENT_GROWING_BYTES_H_

#include <cstddef>
#include <cstdint>

namespace bbkconv {

class GrowingBytes {
 public:
  GrowingBytes() = default;
  ~GrowingBytes() { Release(); }
  GrowingBytes(const GrowingBytes&) = delete;
  GrowingBytes& operator=(const GrowingBytes&) = delete;

  // Appends n bytes; false, appending nothing, once the storage has failed.
  bool Append(const void* bytes, size_t n);
  // Makes the length n, keeping the bytes below it (new bytes are unset);
  // false once the storage has failed.
  bool Resize(size_t n);
  // Gives the storage back; the bytes are then none, and a failure stays.
  void Release();

  uint8_t* data() { return bytes_; }
  const uint8_t* data() const { return bytes_; }
  size_t size() const { return length_; }
  bool failed() const { return failed_; }

 private:
  bool Reserve(size_t n);
  bool MoveToMapping(size_t capacity);

  uint8_t* bytes_ = nullptr;
  size_t capacity_ = 0;
  size_t length_ = 0;
  bool mapped_ = false;  // bytes_ is a mapping of capacity_ bytes, else malloc's
  bool failed_ = false;
};

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_GROWING_BYTES_H_
