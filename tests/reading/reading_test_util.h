// Helpers for the reading tests: documents written as JSON text and read
// through the library's accessor.
#ifndef BBKCONV_TESTS_READING_READING_TEST_UTIL_H_
#define BBKCONV_TESTS_READING_READING_TEST_UTIL_H_

#include <bbkconv/cbson.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bbkconv_test {

// The BSON bytes of a document given as relaxed extended JSON.
std::vector<uint8_t> BsonFromJson(const std::string& json);

// An accessor over bytes, which must outlive it.
std::unique_ptr<CBson> AccessorOver(const std::vector<uint8_t>& bytes);

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_READING_READING_TEST_UTIL_H_
