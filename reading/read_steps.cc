/*
 * Carries out the shared steps of a read, each answering with a bool so that a caller can stop at
 * the first failure. Loading, the logged extraction and the storage test write one log line when
 * they fail, while plain Extract stays silent for callers to whom an absent stream is no error.
 * Both header functions go through one helper, and a flag decides whether slots that already hold
 * text are kept.
 */
#include "reading/read_steps.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/last_error.h"
#include "platform/log_line.h"

namespace bbkconv {
namespace {

constexpr char kOpenFailed[] = "Open failed failed!";
constexpr char kErrorCode[] = " err = ";
constexpr char kOnlyBson[] = "now only support bson type!";
constexpr char kReadStreamFailed[] = "ReadJsonData failed !";

// Writes at most cut bytes of text (never more than the slot less one) and
// a NUL, leaving the rest of the slot as it was.
template <size_t N>
void PutCut(const std::string& text, size_t cut, bool only_if_empty, char (&slot)[N]) {
  // A slot counts as filled by its first byte alone.
  if (only_if_empty && slot[0] != '\0') return;
  // The N - 1 bound keeps room for the NUL whatever the cut: a 30-byte text with a cut of 23 in a
  // 16-byte slot stores 15 bytes and the NUL at index 15.
  const size_t length = std::min({text.size(), cut, N - 1});
  std::memcpy(slot, text.data(), length);
  slot[length] = '\0';
}

void PutHeaderSlots(const BlackBoxFile& file, const HeaderSlotCuts& cuts, bool only_if_empty,
                    HeaderInfo* info) {
  PutCut(file.terid, cuts.terid, only_if_empty, info->terminalId);
  PutCut(file.cmp, cuts.cmp, only_if_empty, info->cmp);
  PutCut(file.dbv, cuts.dbv, only_if_empty, info->dbv);
  PutCut(file.dmcu, cuts.dmcu, only_if_empty, info->dmcu);
  PutCut(file.lce, cuts.lce, only_if_empty, info->lce);
  for (int i = 0; i < kInputCount; ++i) {
    PutCut(file.io[i], cuts.input_name, only_if_empty, info->inputNames[i]);
  }
}

}  // namespace

bool LoadFileLogged(const char* path, BlackBoxFile* file) {
  if (file->LoadFile(path)) return true;
  // Taken before LogLine runs, whose own work could replace the last error.
  const int error = LastErrorCode();
  LogLine(kOpenFailed, path, kErrorCode, error);
  return false;
}

bool Extract(const BlackBoxFile& file, int32_t index, ExtractedStream* out) {
  return file.ExtractStream(index, &out->bytes, &out->length);
}

bool ExtractLogged(const BlackBoxFile& file, int32_t index, ExtractedStream* out) {
  if (Extract(file, index, out)) return true;
  LogLine(kReadStreamFailed);
  return false;
}

bool HasBsonStorage(const BlackBoxFile& file) {
  if (IsBsonStorage(file.ziptype)) return true;
  LogLine(kOnlyBson);
  return false;
}

void OverwriteHeaderSlots(const BlackBoxFile& file, const HeaderSlotCuts& cuts, HeaderInfo* info) {
  PutHeaderSlots(file, cuts, false, info);
}

void FillEmptyHeaderSlots(const BlackBoxFile& file, const HeaderSlotCuts& cuts, HeaderInfo* info) {
  PutHeaderSlots(file, cuts, true, info);
}

}  // namespace bbkconv
