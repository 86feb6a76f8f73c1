/*
 * Produces the decoded bytes of one declared stream and lists the problems found in how it is
 * stored. DecodeStoredStream passes raw storage through untouched. For other types it checks the
 * declared size, undoes base64 if there is any, inflates into decoded->owned and leaves
 * ListGzipFindings to report to the context. The result says whether the decoded bytes can be
 * examined further, so it may be true although problems were listed.
 */
#include "capi/stream_checks.h"

#include <new>
#include <string>

#include "container/base64.h"
#include "container/file_format.h"
#include "container/gzip_codec.h"

namespace bbkconv {
namespace {

std::string Stream(int32_t index) { return "stream " + std::to_string(index); }

// A decoded stream is a stream document, as for the reader.
bool IsAcceptedDecodedSize(int64_t size) {
  // The lower bound matters as well: a negative size would become a huge one when cast for the
  // resize in DecodeStoredStream.
  return size >= 0 && size <= static_cast<int64_t>(kMaxStreamDocumentSize);
}

int32_t GzipProblemCode(GzipFinding finding) {
  // ListGzipFindings deals with kOutOfMemory, kLongerThanOutput and kWhole before it calls this,
  // so they do not reach the default.
  switch (finding) {
    case GzipFinding::kBadHeader: return BBK_PROBLEM_GZIP_HEADER;
    case GzipFinding::kCutShort: return BBK_PROBLEM_GZIP_CUT_SHORT;
    case GzipFinding::kChecksumMismatch: return BBK_PROBLEM_GZIP_CHECKSUM;
    case GzipFinding::kLengthMismatch: return BBK_PROBLEM_GZIP_LENGTH;
    default: return BBK_PROBLEM_GZIP_DATA;
  }
}

// Where in the file a position in the member lies: the member's own bytes
// are the stored ones, except behind base64 text, whose characters do not
// map one to one onto the member's bytes.
int64_t FileOffsetOf(const DeclaredStream& stream, bool base64, uint64_t in_member) {
  // With spos 500, position 20 in the member is file offset 520, or 500 when the member lies
  // behind base64 text.
  return base64 ? stream.spos : stream.spos + static_cast<int64_t>(in_member);
}

std::string InMember(bool base64, uint64_t in_member) {
  return base64 ? " (byte " + std::to_string(in_member) + " of the member the base64 text holds)"
                : std::string();
}

// Lists what the inspection found. True when the decoded bytes are those a
// reader gets whole.
bool ListGzipFindings(const GzipInspection& found, const DeclaredStream& stream, bool base64,
                      uint64_t member_length, ValidationContext* context) {
  const std::string name = Stream(stream.index);
  switch (found.finding) {
    case GzipFinding::kOutOfMemory: throw std::bad_alloc();
    case GzipFinding::kLongerThanOutput:
      // The output buffer is exactly decoded_size long, so inflating stopped when it was full. The
      // bytes in it are what a reader gets, hence true.
      context->AddAt(BBK_PROBLEM_DECODED_SIZE, stream.index, stream.entry_offset,
                     name + "'s member decodes to more than its \"bsize\" " +
                         std::to_string(stream.decoded_size) + "; readers stop there");
      return true;
    case GzipFinding::kWhole:
      // A member that ends at 100 of 120 stored bytes is listed with 20 trailing bytes. When AddAt
      // returns false, the listing stops and the caller gets false too.
      if (found.offset < member_length &&
          !context->AddAt(
              BBK_PROBLEM_GZIP_TRAILING, stream.index, FileOffsetOf(stream, base64, found.offset),
              name + "'s member ends " + std::to_string(member_length - found.offset) +
                  " bytes before its stored bytes do" + InMember(base64, found.offset))) {
        return false;
      }
      // The decoded length can only be the smaller one here, as a member with more data than the
      // buffer holds is the case above.
      if (found.decoded_length != stream.decoded_size) {
        context->AddAt(BBK_PROBLEM_DECODED_SIZE, stream.index, stream.entry_offset,
                       name + "'s member decodes to " + std::to_string(found.decoded_length) +
                           " bytes, its \"bsize\" says " + std::to_string(stream.decoded_size));
      }
      return true;
    default: break;
  }
  context->AddAt(GzipProblemCode(found.finding), stream.index,
                 FileOffsetOf(stream, base64, found.offset),
                 name + "'s gzip member: " + found.reason + InMember(base64, found.offset));
  // A member whose data decoded whole still gives the reader a document.
  return found.finding == GzipFinding::kChecksumMismatch ||
         found.finding == GzipFinding::kLengthMismatch;
}

}  // namespace

// REQUIRES: the stored_size bytes from spos on lie within file.
bool DecodeStoredStream(const uint8_t* file, const DeclaredStream& stream, int32_t ziptype,
                        ValidationContext* context, DecodedStream* decoded) {
  const uint8_t* stored = file + stream.spos;
  const size_t stored_size = static_cast<size_t>(stream.stored_size);
  if (IsRawStorage(ziptype)) {
    // Points into file, so file must outlive *decoded. file_base is set in this branch alone,
    // since only raw bytes match file positions one to one.
    decoded->data = stored;
    decoded->size = stored_size;
    decoded->file_base = stream.spos;
    return true;
  }
  // Must precede the resize below, which allocates as many bytes as the header declares.
  if (!IsAcceptedDecodedSize(stream.decoded_size)) {
    context->AddAt(BBK_PROBLEM_DECODED_SIZE, stream.index, stream.entry_offset,
                   Stream(stream.index) + "'s \"bsize\" " + std::to_string(stream.decoded_size) +
                       " is larger than any stream document");
    return false;
  }
  const bool base64 = IsBase64Storage(ziptype);
  std::string text_bytes;
  const uint8_t* member = stored;
  size_t member_length = stored_size;
  if (base64) {
    size_t count = 0;
    text_bytes = Base64Decode(reinterpret_cast<const char*>(stored), stored_size, &count);
    // member now points into text_bytes, which lives until the return. The inflated bytes go to
    // decoded->owned, so *decoded does not depend on it.
    member = reinterpret_cast<const uint8_t*>(text_bytes.data());
    member_length = count;
  }
  decoded->owned.resize(static_cast<size_t>(stream.decoded_size));
  const GzipInspection found =
      InspectGzipMember(member, static_cast<uint32_t>(member_length), decoded->owned.data(),
                        static_cast<uint32_t>(decoded->owned.size()));
  // Drops the part that was not filled: a "bsize" of 1000 with 600 bytes decoded leaves a size of
  // 600. data is taken only after this.
  decoded->owned.resize(found.decoded_length);
  decoded->data = decoded->owned.data();
  decoded->size = decoded->owned.size();
  return ListGzipFindings(found, stream, base64, member_length, context);
}

}  // namespace bbkconv
