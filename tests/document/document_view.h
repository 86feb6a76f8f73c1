// The reading layer's view of a document crafted with tests/bson_bytes.h.
#ifndef BBKCONV_TESTS_DOCUMENT_DOCUMENT_VIEW_H_
#define BBKCONV_TESTS_DOCUMENT_DOCUMENT_VIEW_H_

#include <cstdint>

#include "document/bson_view.h"
#include "tests/bson_bytes.h"

namespace bbkconv_test {

// REQUIRES: doc outlives the view.
inline bbkconv::DocumentBytes View(const Bytes& doc) {
  return bbkconv::DocumentBytes{doc.data(), static_cast<uint32_t>(doc.size())};
}

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_DOCUMENT_DOCUMENT_VIEW_H_
