#include "tools/header_texts.h"

#include <cstring>

#include "records/fixed_text.h"

namespace bbkconv {
namespace tools {

HeaderInfo HeaderInfoOf(const BlackBoxFile& file) {
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  CopyToSlot(file.terid, info.terminalId);
  CopyToSlot(file.cmp, info.cmp);
  CopyToSlot(file.lce, info.lce);
  CopyToSlot(file.dbv, info.dbv);
  CopyToSlot(file.dmcu, info.dmcu);
  for (int i = 0; i < kInputCount; ++i) CopyToSlot(file.io[i], info.inputNames[i]);
  CopyToSlot(file.bwc, info.bwcId);
  return info;
}

}  // namespace tools
}  // namespace bbkconv
