/*
 * Checks the structure of a black-box file from its raw bytes and gathers what the header declares
 * into a DeclaredLayout. CheckLayout parses the header text, finds where streams may start, and
 * then reads either a stream directory or a single stream, depending on the format version. Checks
 * of sizes, positions, padding and the file's end follow in that order, because the last two rely
 * on the readable flag that CheckPositions sets. Findings go to the ValidationContext, and a false
 * result from its AddAt ends the checking.
 */
#include "capi/layout_checks.h"

#include <json/value.h>

#include <algorithm>
#include <string>

#include "container/directory.h"
#include "container/file_format.h"
#include "container/format_version.h"
#include "container/header_reader.h"

namespace bbkconv {
namespace {

int64_t OffsetOf(const Json::Value& value) { return static_cast<int64_t>(value.getOffsetStart()); }

std::string Stream(int32_t index) { return "stream " + std::to_string(index); }
std::string Bytes(int64_t count) { return std::to_string(count) + " bytes"; }

// With neither size negative, the range CheckPositions tests cannot end before it starts.
bool HasUsableSizes(const DeclaredStream& s) {
  return !IsEmptySizePair(static_cast<int32_t>(s.decoded_size),
                          static_cast<int32_t>(s.stored_size)) &&
         s.decoded_size >= 0 && s.stored_size >= 0;
}

// The entries of "flow" past those readers take.
bool CheckIgnoredEntries(const Json::Value& flow, size_t taken, ValidationContext* context) {
  if (!flow.isArray() || flow.size() <= taken) return true;
  const Json::ArrayIndex first = static_cast<Json::ArrayIndex>(taken);
  // Fewer than kMaxStreams entries taken means the directory ended early, so the limit cannot be
  // the reason.
  const std::string why = taken < static_cast<size_t>(kMaxStreams)
                              ? "the entry before it ends the directory with no \"ziptype\""
                              : "readers take at most " + std::to_string(kMaxStreams) + " entries";
  // One report covers the whole tail: with 5 entries of which 3 were taken, it names entry 3 and
  // the 1 after it.
  return context->AddAt(
      BBK_PROBLEM_ENTRY_IGNORED, static_cast<int32_t>(first), OffsetOf(flow[first]),
      "\"flow\" entry " + std::to_string(first) + " and the " +
          std::to_string(flow.size() - first - 1) + " after it are not read: " + why);
}

// Each entry's own "ziptype" against the first entry's, which readers use
// for every stream.
bool CheckEntryStorage(const Json::Value& flow, const DeclaredLayout& layout,
                       ValidationContext* context) {
  // Starts at 1 because entry 0 is where layout.ziptype came from.
  for (size_t j = 1; j < layout.streams.size(); ++j) {
    int32_t own = 0;
    const Json::Value& entry = flow[static_cast<Json::ArrayIndex>(j)];
    // An entry whose "ziptype" is missing or not an integer is reported just like one with a
    // different value.
    if (ReadInt32(Member(entry, "ziptype"), &own) && own == layout.ziptype) continue;
    if (!context->AddAt(BBK_PROBLEM_STORAGE_TYPE, static_cast<int32_t>(j), OffsetOf(entry),
                        Stream(static_cast<int32_t>(j)) +
                            "'s \"ziptype\" is not the first entry's " +
                            std::to_string(layout.ziptype) + ", which readers use for it")) {
      return false;
    }
  }
  return true;
}

bool ReadDirectoryLayout(const Json::Value& header, ValidationContext* context,
                         DeclaredLayout* layout) {
  const Json::Value& flow = Member(header, "flow");
  Directory directory;
  if (!ReadDirectory(header, &layout->ziptype, &directory)) {
    const Json::Value& first = Element(flow, 0);
    // Points at the nearest thing there is: the first entry if it is an object, the header if
    // "flow" is null, otherwise "flow" itself.
    const int64_t at = first.isObject() ? OffsetOf(first)
                       : flow.isNull()  ? OffsetOf(header)
                                        : OffsetOf(flow);
    // The result of AddAt does not matter here, since without a storage type there is no layout to
    // go on with.
    context->AddAt(BBK_PROBLEM_STORAGE_TYPE, first.isObject() ? 0 : -1, at,
                   "the directory \"flow\" has no first entry with an integer \"ziptype\"");
    return false;
  }
  for (const StreamEntry& e : directory.entries()) {
    DeclaredStream s;
    s.index = static_cast<int32_t>(layout->streams.size());
    s.kind = static_cast<int32_t>(e.kind);
    s.spos = e.offset;
    s.stored_size = e.stored_size;
    s.decoded_size = e.decoded_size;
    s.reach = e.stored_size;
    s.entry_offset = e.text_offset;
    layout->streams.push_back(s);
    // An entry with "spos" 1000 and "assize" 250 must have "epos" 1250. The stream is already in
    // the layout by now, so a wrong "epos" does not keep it from the later checks.
    if (static_cast<int64_t>(e.end) != s.spos + s.stored_size &&
        !context->AddAt(BBK_PROBLEM_ENTRY_POSITION, s.index, s.entry_offset,
                        Stream(s.index) + "'s \"epos\" " + std::to_string(e.end) +
                            " is not \"spos\" + \"assize\", " +
                            std::to_string(s.spos + s.stored_size))) {
      return false;
    }
  }
  return CheckEntryStorage(flow, *layout, context) &&
         CheckIgnoredEntries(flow, directory.entries().size(), context);
}

// Without a directory no offset is declared, so the one stream is taken to begin at streams_start.
bool ReadSingleStreamLayout(const Json::Value& header, int64_t streams_start,
                            ValidationContext* context, DeclaredLayout* layout) {
  const Json::Value& ziptype = Member(header, "ziptype");
  if (!ReadInt32(ziptype, &layout->ziptype)) {
    context->AddAt(BBK_PROBLEM_STORAGE_TYPE, 0, OffsetOf(header),
                   "the header has no integer \"ziptype\"");
    return false;
  }
  DeclaredStream s;
  s.spos = streams_start;
  s.decoded_size = Int32OrZero(Member(header, "bsize"));
  const int64_t assize = Int32OrZero(Member(header, "assize"));
  // A raw stream is read with its decoded size, so both sizes must fit.
  s.stored_size = IsRawStorage(layout->ziptype) ? s.decoded_size : assize;
  // The reach is the span that must lie inside the file, and it can exceed the stored size: a raw
  // stream with "bsize" 100 and "assize" 120 has stored_size 100 and reach 120.
  s.reach = std::max(assize, s.stored_size);
  s.entry_offset = OffsetOf(header);
  layout->streams.push_back(s);
  return true;
}

// Goes on past an unusable stream, so that one pass reports them all unless the context stops it.
bool CheckSizes(const DeclaredLayout& layout, ValidationContext* context) {
  for (const DeclaredStream& s : layout.streams) {
    if (HasUsableSizes(s)) continue;
    if (!context->AddAt(BBK_PROBLEM_ENTRY_SIZES, s.index, s.entry_offset,
                        Stream(s.index) + " has \"bsize\" " + std::to_string(s.decoded_size) +
                            " and \"assize\" " + std::to_string(s.stored_size))) {
      return false;
    }
  }
  return true;
}

// Streams lie back to back after the header, in directory order.
bool CheckPositions(int64_t streams_start, size_t size, ValidationContext* context,
                    DeclaredLayout* layout) {
  const int64_t file_size = static_cast<int64_t>(size);
  // -1 stands for no stream before this one. The first stream therefore only has to start at or
  // after streams_start; a gap in front of it is left to CheckPadding.
  int64_t previous_end = -1;
  for (DeclaredStream& s : layout->streams) {
    const bool after_header = s.spos >= streams_start;
    bool listed = true;
    // A start inside the header gets this one report and is not also compared with the previous
    // stream's end.
    if (!after_header) {
      listed = context->AddAt(BBK_PROBLEM_ENTRY_POSITION, s.index, s.entry_offset,
                              Stream(s.index) + " starts at " + std::to_string(s.spos) +
                                  ", inside the header, which ends at " +
                                  std::to_string(streams_start - 1));
    } else if (previous_end >= 0 && s.spos != previous_end) {
      listed =
          context->AddAt(BBK_PROBLEM_ENTRY_POSITION, s.index, s.entry_offset,
                         Stream(s.index) + " starts at " + std::to_string(s.spos) +
                             ", but the stream before it ends at " + std::to_string(previous_end));
    }
    if (!listed) return false;
    const bool sized = HasUsableSizes(s);
    // For example, 200 bytes from offset 900 in a file of 1000 bytes leave 100 missing. The
    // problem is placed at the end of the file, where the bytes run out.
    if (after_header && sized && s.spos + s.reach > file_size &&
        !context->AddAt(BBK_PROBLEM_STREAM_PAST_END, s.index, file_size,
                        Stream(s.index) + "'s " + Bytes(s.reach) + " from offset " +
                            std::to_string(s.spos) + " pass the end of the file at " +
                            std::to_string(file_size) + ": " + Bytes(s.spos + s.reach - file_size) +
                            " are missing")) {
      return false;
    }
    // CheckPadding and CheckEnd trust offsets only through this flag, so it must be set for each
    // stream before they run.
    s.readable = after_header && sized && s.stored_size > 0 && FitsBuffer(s.spos, s.reach, size);
    // Moves on even when this stream was reported, so the next one is judged against the end this
    // one declares.
    previous_end = s.spos + s.stored_size;
  }
  return true;
}

// Between the header text's NUL and the first stream: padding and the
// separator, all NUL.
bool CheckPadding(const uint8_t* bytes, int64_t streams_start, const DeclaredLayout& layout,
                  ValidationContext* context) {
  // A readable first stream lies after the header and within the file, which keeps bytes[at] in
  // bounds below.
  if (layout.streams.empty() || !layout.streams.front().readable) return true;
  const int64_t first = layout.streams.front().spos;
  for (int64_t at = streams_start; at < first; ++at) {
    if (bytes[at] == 0) continue;
    // Only the first byte that is not NUL is reported, however many follow.
    return context->AddAt(
        BBK_PROBLEM_PADDING_NOT_NUL, -1, at,
        "byte " + std::to_string(at) + " between the header text and the first stream is not NUL");
  }
  return true;
}

bool CheckEnd(size_t size, const DeclaredLayout& layout, ValidationContext* context) {
  int64_t end = 0;
  for (const DeclaredStream& s : layout.streams) {
    // If one stream cannot be placed, the true end of the streams is unknown and nothing is said
    // about trailing bytes.
    if (!s.readable) return true;
    // The maximum, since a directory whose positions are out of order may not name the furthest
    // stream last.
    end = std::max(end, s.spos + s.reach);
  }
  const int64_t file_size = static_cast<int64_t>(size);
  if (layout.streams.empty() || end >= file_size) return true;
  return context->AddAt(
      BBK_PROBLEM_BYTES_AFTER_STREAMS, -1, end,
      Bytes(file_size - end) + " follow the last stream, which ends at " + std::to_string(end));
}

}  // namespace

bool CheckLayout(const uint8_t* bytes, size_t size, ValidationContext* context,
                 DeclaredLayout* layout) {
  if (size == 0) {
    context->AddAt(BBK_PROBLEM_HEADER_NOT_ENDED, -1, 0, "the file is empty");
    return false;
  }
  Json::Value header;
  int64_t error_offset = 0;
  // Parsing comes before the search for the NUL, so text that fails both is reported as not JSON.
  if (!ParseHeaderText(bytes, size, &header, &error_offset)) {
    context->AddAt(BBK_PROBLEM_HEADER_NOT_JSON, -1, error_offset,
                   "the header text is not a JSON object");
    return false;
  }
  int64_t streams_start = 0;
  if (!FindStreamsStart(bytes, size, &streams_start)) {
    context->AddAt(BBK_PROBLEM_HEADER_NOT_ENDED, -1, static_cast<int64_t>(size),
                   "no NUL byte ends the header text");
    return false;
  }
  const Json::Value& version = Member(header, "version");
  // A "version" that is missing or not a string selects the single-stream form.
  const bool directory = version.isString() && FormatVersion(version.asString()).HasDirectory();
  const bool read = directory ? ReadDirectoryLayout(header, context, layout)
                              : ReadSingleStreamLayout(header, streams_start, context, layout);
  if (!read) return false;
  layout->storage_known = IsKnownStorage(layout->ziptype);
  // An unknown storage type does not end the checks, because sizes and positions can be judged
  // without decoding; storage_known keeps the result for the caller.
  if (!layout->storage_known &&
      !context->AddAt(BBK_PROBLEM_STORAGE_TYPE, 0, layout->streams.front().entry_offset,
                      "storage type " + std::to_string(layout->ziptype) + " is not 0 to 6")) {
    return false;
  }
  if (!CheckSizes(*layout, context)) return false;
  // CheckSizes returns true even after reporting bad sizes. With a single stream there is then
  // nothing left to place, whereas a directory may still have other streams to check.
  if (!directory && !HasUsableSizes(layout->streams.front())) return false;
  return CheckPositions(streams_start, size, context, layout) &&
         CheckPadding(bytes, streams_start, *layout, context) && CheckEnd(size, *layout, context);
}

}  // namespace bbkconv
