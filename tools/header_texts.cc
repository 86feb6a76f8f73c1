#include "header_texts.h"

#include <cstring>

#include "fixed_text.h"

namespace bbkconv {
namespace tools {

HeaderInfo HeaderInfoOf(const bbk_header_t& header) {
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  CopyToSlot(header.terminal_id, info.terminalId);
  CopyToSlot(header.device_cmp, info.cmp);
  CopyToSlot(header.device_lce, info.lce);
  CopyToSlot(header.device_dbv, info.dbv);
  CopyToSlot(header.device_dmcu, info.dmcu);
  static_assert(sizeof(header.input_names) / sizeof(header.input_names[0]) ==
                    sizeof(info.inputNames) / sizeof(info.inputNames[0]),
                "one name per input");
  for (size_t i = 0; i < sizeof(info.inputNames) / sizeof(info.inputNames[0]); ++i) {
    CopyToSlot(header.input_names[i], info.inputNames[i]);
  }
  // The reader takes no camera id from a file's header: bwcId stays empty.
  return info;
}

}  // namespace tools
}  // namespace bbkconv
