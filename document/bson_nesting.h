// How deep the containers of a BSON document nest, measured by one loop over
// its bytes with a fixed-size stack. libbson validates a document and writes
// its JSON text by recursion, one call per level, so a document nested
// thousands deep overflows the stack of any reader that hands it to libbson;
// readers measure a document here first and refuse one nested too deep.
//
// level := 1 for the document itself, one more for each container below it
//   container: the value of an embedded document (0x03) or array (0x04)
//              element, or the scope of a code-with-scope element (0x0F)
#ifndef BBKCONV_DOCUMENT_BSON_NESTING_H_
#define BBKCONV_DOCUMENT_BSON_NESTING_H_

#include <cstdint>

#include "document/bson_view.h"

namespace bbkconv {

// The deepest level a document may have. Real status documents reach level
// 4 ({"bson": [{"alarm": {...}}]}); 100 is far above any real file and far
// below what libbson's recursive readers can take on a thread's stack.
constexpr int kMaxNestingDepth = 100;

// True when no container of doc lies below level kMaxNestingDepth. False
// otherwise, with *offset (when offset is not null) the offset in doc of the
// size word of the first container, in stored order, at level
// kMaxNestingDepth + 1.
// What is measured is what libbson's iterators reach, no more and no less:
// the elements of each container in stored order up to the first one that
// libbson refuses (not within the container, of an unknown type, or with a
// malformed value), and the elements of each container libbson can open
// (at least 5 bytes, final byte 0x00); one it cannot open is stepped over
// by its declared size. Costs one pass over the bytes and a fixed, small
// stack, whatever they hold.
// REQUIRES: doc.data is null or holds doc.size bytes.
bool IsNestingWithinLimit(const DocumentBytes& doc, uint32_t* offset);

}  // namespace bbkconv

#endif  // BBKCONV_DOCUMENT_BSON_NESTING_H_
