#include "records/header_texts_decoder.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/local_text.h"
#include "records/fixed_text.h"

namespace bbkconv {
namespace {

constexpr size_t kIdTextCut = 23;
constexpr size_t kVersionTextCut = 39;
constexpr size_t kShortTextCut = 15;
constexpr int kInputNameCount = 9;

// Copies at most cut bytes of text (and never more than the slot holds less
// its NUL), then a NUL.
template <size_t N>
void CopyCut(const std::string& text, size_t cut, char (&slot)[N]) {
  CopyToSlot(std::string_view(text).substr(0, cut), slot);
}

}  // namespace

void DecodeHeaderTexts(const CBson& document, HeaderInfo* info) {
  std::memset(info, 0, sizeof(*info));
  CopyCut(document.GetString("cmp"), kIdTextCut, info->cmp);
  CopyCut(document.GetString("terid"), kIdTextCut, info->terminalId);
  CopyCut(document.GetString("dbv"), kVersionTextCut, info->dbv);
  CopyCut(document.GetString("dmcu"), kVersionTextCut, info->dmcu);
  const std::string lce = document.GetString("lce").substr(0, kShortTextCut);
  Utf8ToLocalText(lce.c_str(), info->lce, sizeof(info->lce));
  char path[8];
  for (int i = 0; i < kInputNameCount; ++i) {
    std::snprintf(path, sizeof(path), "io.%d", i);
    CopyCut(document.GetString(path), kShortTextCut, info->inputNames[i]);
  }
}

}  // namespace bbkconv
