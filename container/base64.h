// Base64 text of stored streams (storage types 3 and 6).
#ifndef BBKCONV_CONTAINER_BASE64_H_
#define BBKCONV_CONTAINER_BASE64_H_

#include <cstddef>
#include <string>

namespace bbkconv {

// Decodes length characters of text (A-Z, a-z, 0-9, "+", "/"; "=" pads),
// skipping carriage returns and line feeds wherever they stand. Characters
// are taken in groups of four: a full group gives three bytes, one whose
// third character is "=" one byte, one whose fourth is "=" two bytes. Any
// other character counts as the value 0. A last group of fewer than four
// characters gives the whole bytes its bits make (three characters two
// bytes, two one, one none). Never reads past length characters; there is
// no error result. *counter grows by the number of bytes decoded.
std::string Base64Decode(const char* text, size_t length, size_t* counter);

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_BASE64_H_
