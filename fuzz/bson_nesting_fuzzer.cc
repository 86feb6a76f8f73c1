// Any bytes measured by the nesting scan, against a walk with libbson's own
// iterators that stops one level past the limit: the scan finds a container
// past the limit, at an offset inside the document, exactly when libbson
// opens one. Missing one would let a recursive reader overflow the stack;
// finding one libbson never opens would refuse a document for nothing.
#include <bson/bson.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "document/bson_nesting.h"
#include "fuzz/fuzz_support.h"
#include "platform/le_coding.h"

namespace {

// The deepest level of a container that libbson opens, from the document at
// level; a walk goes no deeper than one level past the limit, so that it
// costs a bounded stack itself.
int DeepestOpened(const uint8_t* data, uint32_t size, int level) {
  bson_iter_t iter;
  if (!bson_iter_init_from_data(&iter, data, size)) return level - 1;
  if (level > bbkconv::kMaxNestingDepth) return level;
  int deepest = level;
  while (bson_iter_next(&iter)) {
    const uint8_t* child = nullptr;
    uint32_t child_size = 0;
    uint32_t code_length = 0;
    switch (bson_iter_type(&iter)) {
      case BSON_TYPE_DOCUMENT: bson_iter_document(&iter, &child_size, &child); break;
      case BSON_TYPE_ARRAY: bson_iter_array(&iter, &child_size, &child); break;
      case BSON_TYPE_CODEWSCOPE:
        bson_iter_codewscope(&iter, &code_length, &child_size, &child);
        break;
      default: continue;
    }
    deepest = std::max(deepest, DeepestOpened(child, child_size, level + 1));
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> stream = bbkconv_fuzz::StreamHoldingDeclaredSize(data, size);
  if (stream.empty()) return 0;
  const bbkconv::DocumentBytes doc{stream.data(), bbkconv::DecodeFixed32(stream.data())};
  uint32_t offset = 0;
  const bool within = bbkconv::IsNestingWithinLimit(doc, &offset);
  if (!within && offset + 5 > doc.size) std::abort();
  const bool opened_past = DeepestOpened(doc.data, doc.size, 1) > bbkconv::kMaxNestingDepth;
  if (within == opened_past) std::abort();
  return 0;
}
