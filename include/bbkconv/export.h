// How the library's exported functions are declared: C linkage, undecorated
// names, default visibility. Everything not declared with BBKCONV_API stays
// inside the library.
#ifndef BBKCONV_EXPORT_H_
#define BBKCONV_EXPORT_H_

#if defined(__GNUC__)
#define BBKCONV_API extern "C" __attribute__((visibility("default")))
#else
#define BBKCONV_API extern "C"
#endif

#endif  // BBKCONV_EXPORT_H_
