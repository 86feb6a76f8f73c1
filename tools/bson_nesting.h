// How deep the containers of a BSON document nest, measured before the
// document reaches libbson's recursive readers (validation, JSON text),
// which take one call per level and so would exhaust the tool's stack on a
// document nested thousands deep.
//
// level := 1 for the document itself, one more for each container below it
//   container: the value of an embedded document or array element, or the
//              scope of a code-with-scope element
#ifndef BBKCONV_TOOLS_BSON_NESTING_H_
#define BBKCONV_TOOLS_BSON_NESTING_H_

#include <bson/bson.h>

#include <cstdint>

namespace bbkconv {
namespace tools {

// The deepest level a document may have. Real status documents reach level
// 4 ({"bson": [{"alarm": {...}}]}).
constexpr int kMaxNestingDepth = 100;

// True when no container of doc lies below level kMaxNestingDepth. False
// otherwise, with *offset the offset in doc of the size word of the first
// container, in stored order, at level kMaxNestingDepth + 1. What is
// measured is what libbson's iterators reach: each container's elements up
// to the first one libbson refuses, and the elements of every container it
// can open. One pass with a fixed stack, whatever the bytes hold.
bool IsNestingWithinLimit(const bson_t* doc, uint32_t* offset);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_BSON_NESTING_H_
