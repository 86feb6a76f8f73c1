// The legacy StatusRecord as the C interface's bbk_status_t.
#ifndef BBKCONV_CAPI_STATUS_MAPPING_H_
#define BBKCONV_CAPI_STATUS_MAPPING_H_

#include "bbkconv/bbk.h"
#include "bbkconv/status_record.h"

namespace bbkconv {

// Sets all of *out, reserved bytes to zero, from record.
void ToCStatus(const StatusRecord& record, bbk_status_t* out);

}  // namespace bbkconv

#endif  // BBKCONV_CAPI_STATUS_MAPPING_H_
