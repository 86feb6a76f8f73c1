/*
 * Walks the BSON document a stream decodes to and records each defect with its position.
 * CheckStreamDocument settles the framing first, because the walk relies on the declared size,
 * then measures the nesting, which decides whether libbson's validation may run at all. It then
 * goes through the top-level elements, sending the record array to CheckRecords and other
 * containers to CheckElements. Every finding passes through DocumentProblems, which turns
 * positions into offsets and hands back the context's verdict: false travels up through the
 * callers and ends the check, true means carry on after the defect.
 */
#include "capi/document_checks.h"

#include <bson/bson.h>

#include <cstring>
#include <string>
#include <string_view>

#include "bbkconv/system_time.h"
#include "container/file_format.h"
#include "document/bson_nesting.h"
#include "document/bson_view.h"
#include "platform/le_coding.h"
#include "records/time_text.h"

namespace bbkconv {
namespace {

constexpr char kTimeKey[] = "gpstime";

// The kind of stream decides two things: a kSv stream keeps its records under "pinfo" and is
// spared the time check, while any other kind uses "bson" and has the time of its records checked.
bool IsPersonnelStream(int32_t kind) { return static_cast<StreamKind>(kind) == StreamKind::kSv; }
const char* RecordArrayName(int32_t kind) { return IsPersonnelStream(kind) ? "pinfo" : "bson"; }
bool HasTimedRecords(int32_t kind) { return !IsPersonnelStream(kind); }

// Adds problems of one stream at offsets in its decoded bytes.
class DocumentProblems {
 public:
  DocumentProblems(const DecodedStream& decoded, int32_t index, ValidationContext* context)
      : decoded_(decoded), index_(index), context_(context) {}

  // Returns what the context answers: false asks the caller to stop, so a result of true after a
  // defect does not mean the data was good.
  bool Add(int32_t code, int64_t offset, std::string message, int32_t record = -1) {
    Problem problem;
    problem.code = code;
    problem.stream_index = index_;
    problem.record_index = record;
    problem.decoded_offset = offset;
    // A negative file_base means the decoded bytes have no direct place in the file, and the
    // problem then carries -1. Otherwise the two add up: a base of 1000 and an offset of 40 give
    // 1040.
    problem.file_offset = decoded_.file_base >= 0 ? decoded_.file_base + offset : -1;
    problem.message = "stream " + std::to_string(index_) + ": " + message;
    return context_->Add(std::move(problem));
  }
  // The offset in the decoded bytes of what iter stands on.
  int64_t OffsetOf(const bson_iter_t& iter) const {
    // raw is the start of the container being walked and off counts from there, so both are needed
    // for a nested container. If an array starts 30 bytes into the decoded data and its element
    // lies at 12, the result is 42. This holds only for iterators over the decoded bytes
    // themselves, not over a copy.
    return (iter.raw - decoded_.data) + static_cast<int64_t>(iter.off);
  }
  // After a failed step libbson leaves the position of the fault in err_off, so this is the one to
  // use once bson_iter_next has stopped on bad data.
  int64_t ErrorOffsetOf(const bson_iter_t& iter) const {
    return (iter.raw - decoded_.data) + static_cast<int64_t>(iter.err_off);
  }
  int64_t OffsetOf(const DocumentBytes& doc) const { return doc.data - decoded_.data; }
  bool ShouldEnd() const { return context_->ShouldEnd(); }

 private:
  // Held by reference, so the decoded stream must outlive this object.
  const DecodedStream& decoded_;
  int32_t index_;
  ValidationContext* context_;
};

// libbson's own validation of a container known to nest within the limit.
// True when it holds no malformed element.
bool HasWellFormedElements(const DocumentBytes& doc, size_t* bad) {
  bson_t view;
  return bson_init_static(&view, doc.data, doc.size) &&
         bson_validate(&view, BSON_VALIDATE_NONE, bad);
}

// Call this only when the nesting is within the limit, since it leads to libbson's recursive
// validation.
bool CheckElements(const DocumentBytes& doc, const char* what, DocumentProblems* problems,
                   int32_t record = -1) {
  // Starts at 0 so that a container that bson_init_static refuses, before validation can set a
  // position, is reported at its own start.
  size_t bad = 0;
  if (HasWellFormedElements(doc, &bad)) return true;
  return problems->Add(BBK_PROBLEM_DOCUMENT_ELEMENT, problems->OffsetOf(doc) + bad,
                       std::string(what) + " holds a malformed element", record);
}

bool CheckRecordTime(const DocumentBytes& doc, int64_t offset, int32_t record,
                     DocumentProblems* problems) {
  bson_iter_t time;
  // A missing field and an empty text both end as an empty view and get the same message. The
  // iterator is read only when FindField has set it.
  const std::string_view text =
      FindField(doc, kTimeKey, &time) ? StringValue(time) : std::string_view();
  const std::string name = "record " + std::to_string(record);
  if (text.empty()) {
    return problems->Add(BBK_PROBLEM_RECORD_TIME, offset,
                         name + " has no \"gpstime\" text; readers skip it", record);
  }
  SYSTEMTIME parsed;
  // The view need not end in a NUL, so it is copied into a string before being parsed as C text.
  if (ParseTimeText(std::string(text).c_str(), &parsed)) return true;
  return problems->Add(
      BBK_PROBLEM_RECORD_TIME, offset,
      name + "'s \"gpstime\" \"" + std::string(text) + "\" is no time text; readers give it time 0",
      record);
}

bool CheckRecords(const bson_iter_t& array, int32_t kind, bool nesting_ok,
                  DocumentProblems* problems) {
  const char* name = RecordArrayName(kind);
  if (!BSON_ITER_HOLDS_ARRAY(&array)) {
    return problems->Add(BBK_PROBLEM_RECORDS_NOT_ARRAY, problems->OffsetOf(array),
                         std::string("\"") + name + "\" is not an array");
  }
  bson_iter_t item;
  if (!BeginElements(ContainerBytes(array), &item)) return true;
  int32_t record = 0;
  // The number advances on continue as well, so it stays the position in the array even after
  // records that were reported and passed over.
  for (; !problems->ShouldEnd() && bson_iter_next(&item); ++record) {
    const int64_t offset = problems->OffsetOf(item);
    const std::string what = "record " + std::to_string(record);
    if (!BSON_ITER_HOLDS_DOCUMENT(&item)) {
      if (!problems->Add(BBK_PROBLEM_RECORD_NOT_DOCUMENT, offset, what + " is not a document",
                         record)) {
        return false;
      }
      continue;
    }
    const DocumentBytes doc = ContainerBytes(item);
    size_t bad = 0;
    // Validation is skipped when the document nests too deep, but the record's time is still
    // checked.
    if (nesting_ok && !HasWellFormedElements(doc, &bad)) {
      // What the record lacks then follows from the malformed element.
      if (!problems->Add(BBK_PROBLEM_DOCUMENT_ELEMENT, problems->OffsetOf(doc) + bad,
                         what + " holds a malformed element", record)) {
        return false;
      }
      continue;
    }
    if (HasTimedRecords(kind) && !CheckRecordTime(doc, offset, record, problems)) return false;
  }
  // Tested before the iterator's state, because a loop ended by the context says nothing about
  // whether the array was walked to its end.
  if (problems->ShouldEnd()) return false;
  // record now counts the elements walked: if 0 and 1 were read and the next step failed, it is 2,
  // the number of the malformed one.
  if (!StoppedOnMalformedElement(item)) return true;
  return problems->Add(
      BBK_PROBLEM_DOCUMENT_ELEMENT, problems->ErrorOffsetOf(item),
      "record " + std::to_string(record) + " is malformed; the records after it cannot be found",
      record);
}

// The document's own framing. False when its elements cannot be walked.
bool CheckFraming(const DecodedStream& decoded, DocumentProblems* problems, DocumentBytes* doc) {
  const int64_t length = static_cast<int64_t>(decoded.size);
  // The size prefix is read only after this test, so a stream too short to hold one is never
  // decoded as a number.
  if (length < kEmptyDocumentSize) {
    problems->Add(BBK_PROBLEM_DOCUMENT_SIZE, 0,
                  "decodes to " + std::to_string(length) + " bytes, too few for a document");
    return false;
  }
  const int32_t declared = DecodeFixedInt32(decoded.data);
  // The prefix is signed, so a negative size also falls under the minimum. For a stream of 100
  // bytes that declares 80, the byte at 79 must be NUL, the 20 bytes left over are reported at
  // offset 80, and *doc covers the first 80.
  if (declared < static_cast<int32_t>(kEmptyDocumentSize) || declared > length) {
    problems->Add(BBK_PROBLEM_DOCUMENT_SIZE, 0,
                  "the document declares " + std::to_string(declared) +
                      " bytes, the stream decodes to " + std::to_string(length));
    return false;
  }
  if (decoded.data[declared - 1] != 0) {
    problems->Add(BBK_PROBLEM_DOCUMENT_END, declared - 1,
                  "the document does not end in a NUL byte");
    return false;
  }
  // Trailing bytes do not prevent the walk, so this defect ends the check only if the context says
  // so.
  if (declared < length &&
      !problems->Add(BBK_PROBLEM_DOCUMENT_TRAILING, declared,
                     std::to_string(length - declared) + " bytes follow the document")) {
    return false;
  }
  *doc = DocumentBytes{decoded.data, static_cast<uint32_t>(declared)};
  return true;
}

}  // namespace

bool CheckStreamDocument(const DecodedStream& decoded, int32_t index, int32_t kind,
                         ValidationContext* context) {
  DocumentProblems problems(decoded, index, context);
  DocumentBytes doc;
  // Unusable framing ends the work on this stream alone; the caller may go on to the next one
  // unless the context wants to end.
  if (!CheckFraming(decoded, &problems, &doc)) return !context->ShouldEnd();
  // libbson validates by recursion, so a document nested too deep is only
  // walked, never handed to it.
  uint32_t too_deep = 0;
  const bool nesting_ok = IsNestingWithinLimit(doc, &too_deep);
  if (!nesting_ok && !problems.Add(BBK_PROBLEM_DOCUMENT_NESTING, too_deep,
                                   "the document nests deeper than " +
                                       std::to_string(kMaxNestingDepth) + " levels")) {
    return false;
  }
  const char* array_name = RecordArrayName(kind);
  bool has_records = false;
  bson_iter_t iter;
  if (!BeginElements(doc, &iter)) return true;
  while (bson_iter_next(&iter)) {
    // Only the first element of this name counts as the record array. A repeated one is checked
    // like any other container.
    if (std::strcmp(bson_iter_key(&iter), array_name) == 0 && !has_records) {
      has_records = true;
      if (!CheckRecords(iter, kind, nesting_ok, &problems)) return false;
    } else if (nesting_ok && HoldsContainer(iter) &&
               !CheckElements(ContainerBytes(iter),
                              (std::string("\"") + bson_iter_key(&iter) + "\"").c_str(),
                              &problems)) {
      return false;
    }
  }
  if (StoppedOnMalformedElement(iter) &&
      !problems.Add(BBK_PROBLEM_DOCUMENT_ELEMENT, problems.ErrorOffsetOf(iter),
                    "the document holds a malformed element")) {
    return false;
  }
  // Reported after the whole walk, since the array may stand anywhere among the elements.
  if (!has_records &&
      !problems.Add(BBK_PROBLEM_RECORDS_MISSING, 0,
                    std::string("the document has no \"") + array_name + "\" array")) {
    return false;
  }
  return !context->ShouldEnd();
}

}  // namespace bbkconv
