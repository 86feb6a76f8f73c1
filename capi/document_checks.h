// Validation of the BSON a stream decodes to: the stream document's framing
// and nesting, each of its elements, and each record of its record array,
// going on past a malformed record wherever the array's framing holds.
#ifndef BBKCONV_CAPI_DOCUMENT_CHECKS_H_
#define BBKCONV_CAPI_DOCUMENT_CHECKS_H_

#include <cstdint>

#include "capi/stream_checks.h"
#include "capi/validation_context.h"

namespace bbkconv {

// Checks the decoded bytes of the stream at index, of kind, adding each
// problem to context with its offset in the decoded bytes. False when
// checking should end.
bool CheckStreamDocument(const DecodedStream& decoded, int32_t index, int32_t kind,
                         ValidationContext* context);

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_DOCUMENT_CHECKS_H_
