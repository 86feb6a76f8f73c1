// Decoders of the "pinfo" array: a duty document gives a login record, the
// records of its "ca" entries and a logout record.
#ifndef BBKCONV_READING_PERSONNEL_DECODER_H_
#define BBKCONV_READING_PERSONNEL_DECODER_H_

#include <cstdint>
#include <vector>

#include "bbkconv/cbson.h"
#include "bbkconv/pinfo_record.h"

namespace bbkconv {

// Appends the records of one duty document to *out.
void DecodePersonnel(CBson& item, std::vector<PinfoRecord>* out);

// user: std::vector<PinfoRecord>*.
void DecodePersonnelItem(CBson* item, uintptr_t user);
// An item of "ca"; vector: std::vector<PinfoRecord>*, person_id: the
// NUL-terminated id of the duty's person. Accepts only entries whose "t" is
// greater than every one accepted before.
void DecodeCaEntryItem(CBson* item, uintptr_t vector, uintptr_t person_id);

}  // namespace bbkconv

#endif  // BBKCONV_READING_PERSONNEL_DECODER_H_
