// The library's version, as the generated bbkconv/version.h gives it.
#include <cstdint>

#include "bbkconv/bbk.h"

extern "C" BBK_API const char* bbk_version_string(void) { return BBK_VERSION_STRING; }

extern "C" BBK_API uint32_t bbk_version_number(void) { return BBK_VERSION_NUMBER; }
