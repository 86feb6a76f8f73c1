#include "records/header_texts_decoder.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/local_text.h"
#include "records/fixed_text.h"

namespace bbkconv {
namespace {

constexpr size_t kIdTextCut = 23;
constexpr size_t kVersionTextCut = 39;
constexpr size_t kShortTextCut = 15;
constexpr int kInputNameCount = 9;

// The text of the string field at the dotted name; empty when there is none.
std::string_view TextAt(const DocumentBytes& document, const char* name) {
  bson_iter_t found;
  return FindDotted(document, name, &found) ? StringValue(found) : std::string_view();
}

// Copies at most cut bytes of text (and never more than the slot holds less
// its NUL), then a NUL.
template <size_t N>
void CopyCut(std::string_view text, size_t cut, char (&slot)[N]) {
  CopyToSlot(text.substr(0, cut), slot);
}

}  // namespace

void DecodeHeaderTexts(const DocumentBytes& document, HeaderInfo* info) {
  std::memset(info, 0, sizeof(*info));
  CopyCut(TextAt(document, "cmp"), kIdTextCut, info->cmp);
  CopyCut(TextAt(document, "terid"), kIdTextCut, info->terminalId);
  CopyCut(TextAt(document, "dbv"), kVersionTextCut, info->dbv);
  CopyCut(TextAt(document, "dmcu"), kVersionTextCut, info->dmcu);
  // The converter reads a C string, so the cut text gets a NUL of its own.
  char lce[kShortTextCut + 1];
  CopyCut(TextAt(document, "lce"), kShortTextCut, lce);
  Utf8ToLocalText(lce, info->lce, sizeof(info->lce));
  char path[8];
  for (int i = 0; i < kInputNameCount; ++i) {
    std::snprintf(path, sizeof(path), "io.%d", i);
    CopyCut(TextAt(document, path), kShortTextCut, info->inputNames[i]);
  }
}

}  // namespace bbkconv
