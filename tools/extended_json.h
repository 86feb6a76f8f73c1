// Extended JSON text of stream documents, written as it is rendered so that
// a stream of any size, and a record of any size, costs no more memory than
// the rendering of a few hundred kilobytes of it.
#ifndef BBKCONV_TOOLS_EXTENDED_JSON_H_
#define BBKCONV_TOOLS_EXTENDED_JSON_H_

#include <bson/bson.h>

#include <cstdio>
#include <string>

namespace bbkconv {
namespace tools {

enum class JsonMode { kRelaxed, kCanonical };

// Writes doc as one line of JSON text; false when it cannot be rendered
// (text that is not UTF-8).
bool PutDocumentLine(const bson_t* doc, JsonMode mode, FILE* out);

// Writes doc as libbson renders it whole, byte for byte, but element by
// element and, within the array named array and within any large document
// or array, item by item. False, with
// *error set, when an element cannot be rendered; what was written before
// it stays written.
bool PutDocumentStreamed(const bson_t* doc, const char* array, JsonMode mode, FILE* out,
                         std::string* error);

// Writes each document of the array named array as one line, a large one
// part by part. False, with
// *error set, when the array is missing, holds a value that is not a
// document, or a document cannot be rendered.
bool PutRecordLines(const bson_t* doc, const char* array, JsonMode mode, FILE* out,
                    std::string* error);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_EXTENDED_JSON_H_
