// What the fuzz targets share: silencing the diagnostic output, giving a
// bare-stream entry the buffer its contract asks for, and walking a
// document through every accessor method.
#ifndef BBKCONV_FUZZ_FUZZ_SUPPORT_H_
#define BBKCONV_FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CBson;

namespace bbkconv_fuzz {

// Sends every diagnostic line nowhere.
void DiscardLogs();

// The bare-stream entries trust a buffer to hold the size its first four
// bytes declare. The copy keeps the input, except that a declared size the
// input does not hold becomes the input's length. Empty when the input has
// no size word.
std::vector<uint8_t> StreamHoldingDeclaredSize(const uint8_t* data, size_t size);

// Writes the input to a file of this process's own scratch directory (the
// same path each time) and returns its path, for the entries that read a
// file from disk; empty when it cannot be written.
std::string WriteInputFile(const uint8_t* data, size_t size);

// Calls every getter of the accessor with a set of names (dotted paths and
// null among them), then recurses into embedded documents through GetObject,
// ForEach and ForEachEx, depth levels deep.
void ExerciseAccessor(CBson* accessor, int depth);

}  // namespace bbkconv_fuzz

#endif  // BBKCONV_FUZZ_FUZZ_SUPPORT_H_
