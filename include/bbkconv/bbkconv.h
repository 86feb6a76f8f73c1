// bbkconv: reading and writing vehicle black-box files.
//
// The one header a host includes. It declares every host structure, the
// diagnostic-output hook and every exported function; it needs only the
// standard library. Link with -lbbkconv.
#ifndef BBKCONV_BBKCONV_H_
#define BBKCONV_BBKCONV_H_

#include "bbkconv/alarm_record.h"
#include "bbkconv/bus_records.h"
#include "bbkconv/bwc_event_record.h"
#include "bbkconv/cbson.h"
#include "bbkconv/debug_output.h"
#include "bbkconv/header_info.h"
#include "bbkconv/info_exports.h"
#include "bbkconv/merge_export.h"
#include "bbkconv/pinfo_json_export.h"
#include "bbkconv/pinfo_record.h"
#include "bbkconv/query_types.h"
#include "bbkconv/read_exports.h"
#include "bbkconv/save_exports.h"
#include "bbkconv/status_record.h"
#include "bbkconv/system_time.h"
#include "bbkconv/write_exports.h"

#endif  // BBKCONV_BBKCONV_H_
