// The library's version, kept in step with the project version CMake knows.
#include <cstdint>

#include "bbkconv/bbk.h"
#include "capi/project_version.h"

static_assert(BBK_VERSION_MAJOR == BBKCONV_PROJECT_VERSION_MAJOR &&
                  BBK_VERSION_MINOR == BBKCONV_PROJECT_VERSION_MINOR &&
                  BBK_VERSION_PATCH == BBKCONV_PROJECT_VERSION_PATCH,
              "bbk.h's BBK_VERSION_* follow project(VERSION) in CMakeLists.txt");

namespace {

#define BBKCONV_TEXT_OF(x) #x
#define BBKCONV_VERSION_TEXT(a, b, c) \
  BBKCONV_TEXT_OF(a) "." BBKCONV_TEXT_OF(b) "." BBKCONV_TEXT_OF(c)
constexpr char kVersionText[] =
    BBKCONV_VERSION_TEXT(BBK_VERSION_MAJOR, BBK_VERSION_MINOR, BBK_VERSION_PATCH);

}  // namespace

extern "C" BBK_API const char* bbk_version_string(void) { return kVersionText; }

extern "C" BBK_API uint32_t bbk_version_number(void) { return BBK_VERSION_NUMBER; }
