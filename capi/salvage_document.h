// Saving the whole records of a stream document that may be cut short or
// damaged: the document is rebuilt from its elements that are whole and
// sound, up to the first that is not, and its record array from the record
// documents that are whole and sound, up to the first that is not.
#ifndef BBKCONV_CAPI_SALVAGE_DOCUMENT_H_
#define BBKCONV_CAPI_SALVAGE_DOCUMENT_H_

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bbkconv {

struct SalvagedDocument {
  // The rebuilt document: the kept elements, byte for byte, in their order
  // and with their names; the record array holds the kept records only.
  std::vector<uint8_t> bytes;
  int64_t records_kept = 0;  // record documents in the rebuilt array
  bool has_records = false;  // the document holds a record array named record_key
  // The held bytes were one whole, sound document: nothing was left out.
  bool whole = false;
};

// Rebuilds the document at the start of the held bytes (the decoded bytes
// of a stream, perhaps only their first part), whose record array is the
// top-level array named record_key ("bson", or "pinfo" in a personnel
// stream). An element counts as sound when libbson validates it and it
// nests within kMaxNestingDepth; a record must be an embedded document.
// Nothing after the first element left out is kept. Held bytes that cannot
// begin a document leave out->bytes empty. Throws std::bad_alloc when the
// copy cannot be held. REQUIRES: bytes holds held bytes.
void SalvageStreamDocument(const uint8_t* bytes, size_t held, const char* record_key,
                           SalvagedDocument* out);

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_SALVAGE_DOCUMENT_H_
