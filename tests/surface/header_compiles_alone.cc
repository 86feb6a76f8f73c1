// Compiled with only the public include directory: the host header needs
// nothing but the standard library.
#include <bbkconv/bbkconv.h>

#include <bbkconv/bbkconv.h>  // and is idempotent

static_assert(sizeof(StatusRecord) == 436, "host layout");
