// JSON text to a BSON document, through libbson's JSON reader.
#ifndef BBKCONV_DOCUMENT_JSON_DOCUMENT_H_
#define BBKCONV_DOCUMENT_JSON_DOCUMENT_H_

#include <memory>

#include "document/owned_bson.h"

namespace bbkconv {

// Parses the NUL-terminated text as exactly one JSON document (a top-level
// array reads as a document with the fields "0", "1", ...). The empty text is
// the empty document. Returns null when the text is not one whole document:
// a parse error, white space only, or a second document after the first;
// null too when the storage for the document cannot be had. The document is
// built in storage taken beforehand for the largest document the text can
// give (eight bytes for each byte of text), so that libbson's reader never
// grows it; what the reader allocates itself is bounded by the longest text
// or name in the JSON. REQUIRES: text is not null.
std::shared_ptr<const OwnedBson> ParseJsonDocument(const char* text);

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_JSON_DOCUMENT_H_
