// A read-only view of the host's records of one family, however the host
// passed them: a vector, or an array with a count.
#ifndef BBKCONV_WRITING_RECORD_SPAN_H_
#define BBKCONV_WRITING_RECORD_SPAN_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bbkconv {

template <typename Record>
struct RecordSpan {
  const Record* data = nullptr;
  size_t count = 0;

  bool empty() const { return count == 0; }
  const Record& operator[](size_t i) const { return data[i]; }
};

// The records of a vector; none for a null pointer.
template <typename Record>
RecordSpan<Record> SpanOf(const std::vector<Record>* records) {
  if (records == nullptr || records->empty()) return {};
  return {records->data(), records->size()};
}

// The records of an array with a signed count; a count of 0 or less is none.
template <typename Record>
RecordSpan<Record> SpanOf(const Record* records, int32_t count) {
  if (records == nullptr || count <= 0) return {};
  return {records, static_cast<size_t>(count)};
}

// An array pointer may be null only when its count means none.
template <typename Record>
bool IsValidArray(const Record* records, int32_t count) {
  return records != nullptr || count <= 0;
}

}  // namespace bbkconv

#endif  // BBKCONV_WRITING_RECORD_SPAN_H_
