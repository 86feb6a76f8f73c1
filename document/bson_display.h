// The display text of documents and elements, as the accessor hands it to
// hosts and writes it after loading JSON. It is not JSON:
//   document := "{}" | "{ " element (", " element)* " }"
//   element  := name ": " value
// where value is libbson's display form of the element's value (for nested
// documents and arrays libbson's own form of the whole value), and "?" for a
// value libbson cannot display, such as text that is not valid UTF-8.
#ifndef BBKCONV_DOCUMENT_BSON_DISPLAY_H_
#define BBKCONV_DOCUMENT_BSON_DISPLAY_H_

#include <bson/bson.h>

#include <string>

#include "document/bson_view.h"

namespace bbkconv {

// The display text of the elements of doc that lie within it.
std::string DocumentDisplayText(const DocumentBytes& doc);
// The display text of the one element at element, its name included.
std::string ElementDisplayText(const bson_iter_t& element);

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_BSON_DISPLAY_H_
