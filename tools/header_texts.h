// Filling the host's HeaderInfo for the library's writers from a loaded
// file's header.
#ifndef BBKCONV_TOOLS_HEADER_TEXTS_H_
#define BBKCONV_TOOLS_HEADER_TEXTS_H_

#include "bbkconv/bbk.h"
#include "bbkconv/header_info.h"

namespace bbkconv {
namespace tools {

// A zeroed HeaderInfo with the header's texts, each cut to fit its slot.
HeaderInfo HeaderInfoOf(const bbk_header_t& header);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_HEADER_TEXTS_H_
