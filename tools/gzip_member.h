// How many bytes a stream's gzip member really holds, for validate: the
// library stops decoding at the size the directory declares, so a member
// that holds more, or whose trailer does not match, shows only when it is
// decoded with room to spare.
#ifndef BBKCONV_TOOLS_GZIP_MEMBER_H_
#define BBKCONV_TOOLS_GZIP_MEMBER_H_

#include <cstddef>
#include <cstdint>

namespace bbkconv {
namespace tools {

enum class MemberCheck {
  kFits,       // the member decodes to at most limit bytes
  kHoldsMore,  // it decodes to more than limit bytes
  kDamaged,    // the decompressor refuses it
};

// Decodes the gzip member at the start of length bytes of member into a
// buffer of limit + 1 bytes, up to the member's end, a full buffer or the
// end of the bytes, so that the trailer's checksum is examined whenever
// the member fits. REQUIRES: member holds length bytes.
MemberCheck CheckGzipMember(const uint8_t* member, size_t length, size_t limit);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_GZIP_MEMBER_H_
