#include "writing/write_steps.h"

#include "platform/log_line.h"
#include "records/fixed_text.h"

namespace bbkconv {
namespace {

constexpr char kOpenFileFailed[] = "Open file failed!";
constexpr char kWriteOk[] = "WriteJsonFile OK ";
constexpr char kWriteFailed[] = "WriteJsonFile failed! ";

}  // namespace

void SetHeaderTexts(const HeaderInfo& info, BlackBoxFile* file) {
  file->terid = SlotText(info.terminalId);
  file->dbv = SlotText(info.dbv);
  file->dmcu = SlotText(info.dmcu);
  file->lce = SlotText(info.lce);
  file->cmp = SlotText(info.cmp);
  for (int i = 0; i < kInputCount; ++i) file->io[i] = SlotText(info.inputNames[i]);
}

bool OpenOutput(const char* path, BlackBoxFile* file) {
  if (file->OpenForWrite(path)) return true;
  LogLine(kOpenFileFailed, path);
  return false;
}

bool ReportFinished(bool finished, const char* path, BlackBoxFile* file) {
  // Closing stores the new version of the file; a failure there is a
  // failed write. A write that failed before stores nothing.
  if (!finished) file->DiscardOutput();
  finished = file->Close() && finished;
  LogLine(finished ? kWriteOk : kWriteFailed, path);
  return finished;
}

}  // namespace bbkconv
