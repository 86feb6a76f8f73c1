// Comparing BSON documents in tests: byte for byte, with both sides shown as
// canonical extended JSON (which names every element type) on a mismatch.
// Expected documents are built with BCON, which names each element's type.
#ifndef BBKCONV_TESTS_RECORDS_DOCUMENT_TEST_UTIL_H_
#define BBKCONV_TESTS_RECORDS_DOCUMENT_TEST_UTIL_H_

#include <bson/bson.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bbkconv_test {

// Owns a document made by bson_new, BCON_NEW or bson_new_from_data.
// (std::unique_ptr<bson_t> would drop bson_t's alignment attribute.)
class BsonPtr {
 public:
  explicit BsonPtr(bson_t* doc = nullptr) : doc_(doc) {}
  ~BsonPtr() {
    if (doc_ != nullptr) bson_destroy(doc_);
  }
  BsonPtr(BsonPtr&& other) noexcept : doc_(other.release()) {}
  BsonPtr& operator=(BsonPtr&& other) noexcept {
    std::swap(doc_, other.doc_);
    return *this;
  }
  BsonPtr(const BsonPtr&) = delete;
  BsonPtr& operator=(const BsonPtr&) = delete;

  bson_t* get() const { return doc_; }
  bson_t* release() {
    bson_t* doc = doc_;
    doc_ = nullptr;
    return doc;
  }
  explicit operator bool() const { return doc_ != nullptr; }

 private:
  bson_t* doc_;
};

// Success when actual holds exactly the bytes of expected.
::testing::AssertionResult SameDocument(const bson_t* actual, const bson_t* expected);

// A document over a copy of bytes; null when they are not one BSON document.
BsonPtr DocumentFromBytes(const std::vector<uint8_t>& bytes);

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_RECORDS_DOCUMENT_TEST_UTIL_H_
