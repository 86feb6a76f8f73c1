// Reading the header of a black-box file: the JSON text before the first
// NUL byte, its values read strictly, and the stream directory "flow"
// checked against the bytes of the file. Shared by the reader and by
// stream replacement.
#ifndef BBKCONV_CONTAINER_HEADER_READER_H_
#define BBKCONV_CONTAINER_HEADER_READER_H_

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "container/directory.h"

namespace bbkconv {

constexpr char kParseJsonFailed[] = "Parse Json failed! ";
constexpr char kZipTypeInvalid[] = "ZipType field is invalid.";
constexpr char kInvalidSizeField[] = "Invalid size field.";
constexpr char kNoSeparator[] = "invalid parse for bbk file!";
constexpr char kParseLengthException[] = "Invalid JSON file, parse length exception!";

// Parses the header text, the bytes before the first NUL and never beyond
// length, into *root; every value of *root knows its offset in the text
// (getOffsetStart). Logs "Parse Json failed! " + the reader's report and
// returns false when it is not JSON or its root is neither an object nor
// null; *error_offset (when given) is then the offset in the text of the
// first error the reader reports, and 0 when it reports none (a root of
// another type, nesting beyond the reader's limit).
bool ParseHeaderText(const uint8_t* bytes, size_t length, Json::Value* root,
                     int64_t* error_offset = nullptr);

// Member key of value, or null when value is not an object.
const Json::Value& Member(const Json::Value& value, const char* key);
// Element index of value, or null when value is not an array that long.
const Json::Value& Element(const Json::Value& value, Json::ArrayIndex index);

// True, with *out set, when value is integral (an integer, an unsigned or a
// boolean) and fits a signed 32-bit number; a value that does not fit is
// not integral.
bool ReadInt32(const Json::Value& value, int32_t* out);
// The value read by ReadInt32, or 0 when it is not integral.
int32_t Int32OrZero(const Json::Value& value);
// The string value, or the empty text when value is not a string.
std::string StringOrEmpty(const Json::Value& value);

// The entries of a "flow" array in order, at most kMaxStreams, stopping at
// the first entry whose "ziptype" is missing or null; each value is 0 (or
// empty) where it is not integral (or not a string).
Directory DirectoryFromFlow(const Json::Value& flow);

// Reads the storage type from the first entry of header's "flow" and the
// directory from the whole array (DirectoryFromFlow). Logs "ZipType field
// is invalid." and returns false, leaving *directory as it was, when the
// first entry's "ziptype" is not integral.
bool ReadDirectory(const Json::Value& header, int32_t* ziptype, Directory* directory);

// True when an entry's sizes are both 0.
inline bool IsEmptySizePair(int32_t bsize, int32_t assize) { return bsize == 0 && assize == 0; }

// True when count bytes from start lie inside a buffer of length bytes.
bool FitsBuffer(int64_t start, int64_t count, size_t length);

// Sets *start to the offset just past the first NUL byte of the bytes.
// Logs "invalid parse for bbk file!" and returns false when there is none.
bool FindStreamsStart(const uint8_t* bytes, size_t length, int64_t* start);

// True when the streams of directory, stored back to back from start, fit a
// buffer of length bytes, and each entry's own offset and stored size name
// bytes inside it. Logs "Invalid JSON file, parse length exception!"
// otherwise.
bool DirectoryFitsBuffer(const Directory& directory, int64_t start, size_t length);

// FindStreamsStart and DirectoryFitsBuffer over a whole file image: the
// check every directory passes before a byte is read through it.
bool DirectoryFitsFile(const Directory& directory, const uint8_t* bytes, size_t length);

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_HEADER_READER_H_
