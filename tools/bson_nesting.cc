#include "bson_nesting.h"

namespace bbkconv {
namespace tools {
namespace {

// Opens the container that the element at iter holds, when libbson can;
// *start becomes the offset of its size word from base.
bool OpenChild(const bson_iter_t& iter, const uint8_t* base, bson_iter_t* child, uint32_t* start) {
  const uint8_t* data = nullptr;
  uint32_t length = 0;
  if (BSON_ITER_HOLDS_DOCUMENT(&iter) || BSON_ITER_HOLDS_ARRAY(&iter)) {
    if (BSON_ITER_HOLDS_DOCUMENT(&iter)) {
      bson_iter_document(&iter, &length, &data);
    } else {
      bson_iter_array(&iter, &length, &data);
    }
  } else if (BSON_ITER_HOLDS_CODEWSCOPE(&iter)) {
    uint32_t code_length = 0;
    bson_iter_codewscope(&iter, &code_length, &length, &data);
  } else {
    return false;
  }
  if (data == nullptr || !bson_iter_init_from_data(child, data, length)) return false;
  *start = static_cast<uint32_t>(data - base);
  return true;
}

// bson_iter_t is over-aligned; a struct rounds its size up to its
// alignment, so that it can be an array element.
struct OpenContainer {
  bson_iter_t iter;
};

}  // namespace

bool IsNestingWithinLimit(const bson_t* doc, uint32_t* offset) {
  const uint8_t* base = bson_get_data(doc);
  // The open containers' iterators, the document's at the bottom; each
  // resumes after its child, as a reader's does.
  OpenContainer open[kMaxNestingDepth];
  if (!bson_iter_init(&open[0].iter, doc)) return true;
  int depth = 1;
  while (depth > 0) {
    bson_iter_t& iter = open[depth - 1].iter;
    if (!bson_iter_next(&iter)) {
      --depth;
      continue;
    }
    bson_iter_t child;
    uint32_t start = 0;
    if (!OpenChild(iter, base, &child, &start)) continue;
    if (depth == kMaxNestingDepth) {
      *offset = start;
      return false;
    }
    open[depth++].iter = child;
  }
  return true;
}

}  // namespace tools
}  // namespace bbkconv
