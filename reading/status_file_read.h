// Reading a file's status stream and its personnel from a path, the read
// behind ConvertJsonFileToBBkStructEx, with the first step that failed.
#ifndef BBKCONV_READING_STATUS_FILE_READ_H_
#define BBKCONV_READING_STATUS_FILE_READ_H_

#include <cstdint>
#include <vector>

#include "bbkconv/header_info.h"
#include "bbkconv/pinfo_record.h"
#include "bbkconv/query_types.h"
#include "container/black_box_file.h"
#include "reading/read_steps.h"
#include "reading/stream_drivers.h"

namespace bbkconv {

enum class StatusFileProblem {
  kNone,
  kCannotLoad,          // the file cannot be read, or its header parsed
  kNoStatusStream,      // no status stream, or its bytes cannot be extracted
  kNotBson,             // the storage type holds no BSON
  kStatusMalformed,     // the status stream's documents cannot be decoded
  kPersonnelMalformed,  // the SV stream's documents cannot be decoded
};

// How much of each of the file's header texts fills what the status
// stream left empty in the read's HeaderInfo.
constexpr HeaderSlotCuts kStatusFileCuts{23, 23, 30, 39, 15, 15};

// The read's last step: the SV stream of a file with more than one stream
// into people (null: not read). Returns status_result when there is none,
// it cannot be extracted or is not BSON, else whether it decoded; sets
// *problem to kPersonnelMalformed when it did not and *problem is kNone.
bool ReadFilePersonnel(const BlackBoxFile& file, bool status_result,
                       std::vector<PinfoRecord>* people, const uint8_t* stop,
                       StatusFileProblem* problem);

// Logs "ConvertJsonFileToBBkStructEx() " + path, loads the file and decodes
// its status stream into outputs (whose header and format selector are set
// here), then fills info's empty slots from the file's header and decodes
// the SV stream, if any, into people (null: not read). ranges (null: none)
// is the time-of-day filter. Returns the export's result: the personnel
// read's when the file has an SV stream, else the status read's. *problem
// receives the first step that failed, kNone when none did.
// REQUIRES: path, outputs.status, outputs.alarms and problem are not null.
bool ReadStatusFileEx(const char* path, StatusStreamOutputs outputs,
                      std::vector<PinfoRecord>* people, const uint8_t* stop,
                      const std::vector<TimeRange>* ranges, HeaderInfo* info,
                      StatusFileProblem* problem);

}  // namespace bbkconv

#endif  // BBKCONV_READING_STATUS_FILE_READ_H_
