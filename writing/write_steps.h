// The steps every write export shares: filling the header fields, opening
// the output, and reporting how finishing went.
#ifndef BBKCONV_WRITING_WRITE_STEPS_H_
#define BBKCONV_WRITING_WRITE_STEPS_H_

#include "bbkconv/header_info.h"
#include "container/black_box_file.h"

namespace bbkconv {

// Sets terid, cmp, lce, dbv, dmcu and the nine input names from info's slots,
// each up to its first NUL or the slot's end.
void SetHeaderTexts(const HeaderInfo& info, BlackBoxFile* file);

// OpenForWrite, adding "Open file failed!" + path when it fails.
bool OpenOutput(const char* path, BlackBoxFile* file);

// Stores the file's output when finished (discards it otherwise), closes
// the file, and logs "WriteJsonFile OK " + path or "WriteJsonFile failed! "
// + path for the outcome. Returns whether the file was finished and stored.
bool ReportFinished(bool finished, const char* path, BlackBoxFile* file);

}  // namespace bbkconv

#endif  // BBKCONV_WRITING_WRITE_STEPS_H_
