// bbk_analytics.hpp compiles on its own, as the first and only include of a
// host, held to -Wpedantic (see CMakeLists.txt).
#include <bbkconv/bbk_analytics.hpp>
