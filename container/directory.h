// The stream directory of a black-box file: one entry per stream, in the
// order the header's "flow" lists them, or the one stream of a version 1.0.0
// file. The values are the header's, read as 32-bit numbers; only the
// readers' checks say which of them name bytes of the file.
#ifndef BBKCONV_CONTAINER_DIRECTORY_H_
#define BBKCONV_CONTAINER_DIRECTORY_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "container/file_format.h"

namespace bbkconv {

struct StreamEntry {
  StreamKind kind = StreamKind::kUnnamed;  // "name"
  std::string camera_id;                   // "bwc"; empty where none is written
  int32_t offset = 0;                      // "spos": the first stored byte in the file
  int32_t stored_size = 0;                 // "assize": the bytes stored in the file
  int32_t decoded_size = 0;                // "bsize": the bytes after decoding
  int32_t end = 0;                         // "epos": past the last stored byte, as written
  int64_t text_offset = -1;                // the entry's "{" in the header text; -1 when unknown
};

class Directory {
 public:
  const std::vector<StreamEntry>& entries() const { return entries_; }
  int32_t count() const { return static_cast<int32_t>(entries_.size()); }
  // True when index names an entry.
  bool Holds(int32_t index) const { return index >= 0 && index < count(); }
  // REQUIRES: Holds(index).
  const StreamEntry& entry(int32_t index) const { return entries_[static_cast<size_t>(index)]; }
  StreamEntry* mutable_entry(int32_t index) { return &entries_[static_cast<size_t>(index)]; }
  // True when a file with this directory has no room for another stream.
  bool IsFull() const { return count() >= kMaxStreams; }

  void Clear() { entries_.clear(); }
  // REQUIRES: !IsFull().
  void Add(StreamEntry entry) { entries_.push_back(std::move(entry)); }

 private:
  std::vector<StreamEntry> entries_;
};

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_DIRECTORY_H_
