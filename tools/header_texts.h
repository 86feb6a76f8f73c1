// Filling the host's HeaderInfo for the library's writers from texts the
// tool holds: a loaded file's header, or names given on the command line.
#ifndef BBKCONV_TOOLS_HEADER_TEXTS_H_
#define BBKCONV_TOOLS_HEADER_TEXTS_H_

#include <string>

#include "bbkconv/header_info.h"
#include "container/black_box_file.h"

namespace bbkconv {
namespace tools {

// A zeroed HeaderInfo with the file's texts, each cut to fit its slot.
HeaderInfo HeaderInfoOf(const BlackBoxFile& file);

// True when text fits a slot of size bytes with its NUL.
inline bool FitsSlot(const std::string& text, size_t size) { return text.size() < size; }

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_HEADER_TEXTS_H_
