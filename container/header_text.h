// The header text of a black-box file: the header value in compact JSON.
#ifndef BBKCONV_CONTAINER_HEADER_TEXT_H_
#define BBKCONV_CONTAINER_HEADER_TEXT_H_

#include <json/value.h>

#include <string>

namespace bbkconv {

// Serialises header without white space, object members in ascending byte
// order of their keys, integers in decimal, and one final line feed. Quotes,
// backslashes and control characters are escaped; bytes of 0x80 and above
// pass through exactly as stored, so texts in any code page survive.
std::string SerializeHeader(const Json::Value& header);

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_HEADER_TEXT_H_
