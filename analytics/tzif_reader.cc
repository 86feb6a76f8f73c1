/*
 * Parses a TZif image held in memory into ZoneRules. ReadTzif checks a header, works out the size
 * of the data block from its counts and compares that with the bytes left; only then does
 * ReadBlock index into the block without further bounds checks. From version 2 on, the first block
 * is only measured, to find the second header, and the footer follows the second block. The output
 * is assigned after every check has passed, so a refused file leaves it as it was.
 */
#include "analytics/tzif_reader.h"

#include <string_view>
#include <utility>
#include <vector>

namespace bbkconv {
namespace {

// 4 magic bytes, 1 version byte, 15 reserved bytes and six 4-byte counts make 44.
constexpr size_t kHeaderSize = 44;
constexpr size_t kTypeSize = 6;

// TZif stores its integers big-endian.
uint32_t DecodeBigEndian32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

uint64_t DecodeBigEndian64(const uint8_t* p) {
  return (static_cast<uint64_t>(DecodeBigEndian32(p)) << 32) | DecodeBigEndian32(p + 4);
}

// The counts are 32-bit in the file but held in 64 bits, so that the products and sums in DataSize
// cannot wrap.
struct Counts {
  uint64_t isut = 0, isstd = 0, leap = 0, time = 0, type = 0, chars = 0;
};

// The bytes of a data block of counts with time_size-byte times.
uint64_t DataSize(const Counts& c, uint64_t time_size) {
  // For example, 2 transitions with 8-byte times, 1 type and 4 designation bytes take 16 + 2 + 6 +
  // 4 = 28 bytes.
  return c.time * time_size + c.time + c.type * kTypeSize + c.chars + c.leap * (time_size + 4) +
         c.isstd + c.isut;
}

bool ReadHeader(const uint8_t* data, size_t size, size_t at, char* version, Counts* out) {
  // The first test keeps size - at from wrapping below zero.
  if (size < at || size - at < kHeaderSize) return false;
  const uint8_t* h = data + at;
  if (std::string_view(reinterpret_cast<const char*>(h), 4) != "TZif") return false;
  *version = static_cast<char>(h[4]);
  if (*version != '\0' && (*version < '2' || *version > '4')) return false;
  Counts c;
  c.isut = DecodeBigEndian32(h + 20);
  c.isstd = DecodeBigEndian32(h + 24);
  c.leap = DecodeBigEndian32(h + 28);
  c.time = DecodeBigEndian32(h + 32);
  c.type = DecodeBigEndian32(h + 36);
  c.chars = DecodeBigEndian32(h + 40);
  // ReadBlock takes the offset of type 0 as the initial one, so at least one type is needed.
  if (c.type == 0) return false;
  *out = c;
  return true;
}

bool IsZoneOffset(int64_t offset) {
  return offset >= -kMaxZoneOffsetSeconds && offset <= kMaxZoneOffsetSeconds;
}

// Reads the transitions and types of the data block at block.
bool ReadBlock(const uint8_t* block, const Counts& c, size_t time_size, int32_t* initial_offset,
               std::vector<ZoneChange>* transitions) {
  const uint8_t* indices = block + c.time * time_size;
  const uint8_t* types = indices + c.time;
  std::vector<int32_t> offsets(c.type);
  for (size_t t = 0; t < c.type; ++t) {
    // The cast to int32_t restores the sign: 0xFFFFF1F0 becomes -3600, an hour west of UTC.
    const int64_t offset = static_cast<int32_t>(DecodeBigEndian32(types + t * kTypeSize));
    if (!IsZoneOffset(offset)) return false;
    offsets[t] = static_cast<int32_t>(offset);
  }
  *initial_offset = offsets[0];
  transitions->clear();
  transitions->reserve(c.time);
  for (size_t i = 0; i < c.time; ++i) {
    const uint8_t* p = block + i * time_size;
    const int64_t at = time_size == 8 ? static_cast<int64_t>(DecodeBigEndian64(p))
                                      : static_cast<int32_t>(DecodeBigEndian32(p));
    if (indices[i] >= c.type) return false;
    // The times must ascend strictly, because ZoneRules searches them by bisection.
    if (!transitions->empty() && at <= transitions->back().at_utc) return false;
    transitions->push_back(ZoneChange{at, offsets[indices[i]]});
  }
  return true;
}

// The footer's rule between its two line feeds; an empty one is no rule.
bool ReadFooter(const uint8_t* data, size_t size, size_t at, bool* has_rule, PosixZoneRule* rule) {
  *has_rule = false;
  if (at >= size) return true;  // a file cut before its footer keeps its table
  if (data[at] != '\n') return false;
  const std::string_view rest(reinterpret_cast<const char*>(data + at + 1), size - at - 1);
  const size_t end = rest.find('\n');
  if (end == std::string_view::npos) return false;
  if (end == 0) return true;
  *has_rule = rule->Parse(rest.substr(0, end));
  return *has_rule;
}

}  // namespace

bool ReadTzif(const uint8_t* data, size_t size, ZoneRules* out) {
  char version = 0;
  Counts first;
  if (!ReadHeader(data, size, 0, &version, &first)) return false;
  const uint64_t first_size = DataSize(first, 4);
  // ReadHeader has shown that size is at least kHeaderSize, so the subtraction cannot wrap.
  // Passing this test also means that first_size fits a size_t.
  if (first_size > size - kHeaderSize) return false;
  int32_t initial_offset = 0;
  std::vector<ZoneChange> transitions;
  if (version == '\0') {
    if (!ReadBlock(data + kHeaderSize, first, 4, &initial_offset, &transitions)) return false;
    *out = ZoneRules(initial_offset, std::move(transitions), false, PosixZoneRule());
    return true;
  }
  const size_t second_at = kHeaderSize + static_cast<size_t>(first_size);
  Counts second;
  char second_version = 0;
  if (!ReadHeader(data, size, second_at, &second_version, &second)) return false;
  const uint64_t second_size = DataSize(second, 8);
  if (second_size > size - second_at - kHeaderSize) return false;
  const uint8_t* block = data + second_at + kHeaderSize;
  if (!ReadBlock(block, second, 8, &initial_offset, &transitions)) return false;
  bool has_rule = false;
  PosixZoneRule rule;
  // This may equal size when nothing follows the block; ReadFooter takes that as no rule.
  const size_t footer_at = second_at + kHeaderSize + static_cast<size_t>(second_size);
  if (!ReadFooter(data, size, footer_at, &has_rule, &rule)) return false;
  *out = ZoneRules(initial_offset, std::move(transitions), has_rule, rule);
  return true;
}

}  // namespace bbkconv
