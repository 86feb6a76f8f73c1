// The elements of a stream document taken one at a time from its decoded
// bytes (reading/decoded_window.h), each checked by libbson's own iterator
// as the element of a document of its own.
//
// element := type:uint8 name:cstring value
//   value: by type; its length word where it has one (string, code, symbol:
//          4 + length; binary: 5 + length; db pointer: 16 + length;
//          document, array, code with scope: length, the word included;
//          regex: two cstrings; the others a fixed size)
#ifndef BBKCONV_READING_STREAMED_ELEMENT_H_
#define BBKCONV_READING_STREAMED_ELEMENT_H_

#include <bson/bson.h>

#include <cstdint>
#include <vector>

#include "reading/decoded_window.h"

namespace bbkconv {

enum class ElementTake {
  kTaken,       // the element's bytes were appended
  kOdd,         // the bytes are not an element that ends within room
  kStreamEnds,  // the stream ends or fails within the element
};

// Appends the name of an element whose type byte was taken to *out, then
// its value; the element may take at most room bytes after its type byte.
ElementTake TakeName(DecodedWindow* window, uint64_t room, std::vector<uint8_t>* out);
ElementTake TakeValue(DecodedWindow* window, uint8_t type, uint64_t room,
                      std::vector<uint8_t>* out);

// The first four bytes of *doc are left for a size word: appends the final
// byte, writes the size and places *element on the one element that must
// follow. False when libbson does not take the bytes as a document holding
// exactly one element.
bool CloseAsSingleElement(std::vector<uint8_t>* doc, bson_iter_t* element);

// The room left for one more element before a container's final byte.
inline uint64_t RoomBefore(uint64_t final_byte, uint64_t position) {
  return final_byte > position ? final_byte - position : 0;
}

}  // namespace bbkconv

#endif  // BBKCONV_READING_STREAMED_ELEMENT_H_
