/*
 * Checks the five storage predicates against one table of ziptypes, including the neighbours -1
 * and 7 just outside the known range.
 */
#include "container/file_format.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace bbkconv {
namespace {

TEST(StorageTypes, EachTypeHasItsProperties) {
  struct Case {
    int32_t ziptype;
    bool known;
    bool raw;
    bool gzip;
    bool base64;
    bool bson;
  };
  // Each known type is either raw or gzip, never both. Base64 occurs only on top of gzip: type 3
  // has both flags, and type 6 adds bson.
  const Case cases[] = {
      {-1, false, false, false, false, false}, {0, true, true, false, false, false},
      {1, true, true, false, false, false},    {2, true, false, true, false, false},
      {3, true, false, true, true, false},     {4, true, true, false, false, true},
      {5, true, false, true, false, true},     {6, true, false, true, true, true},
      {7, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ziptype);
    EXPECT_EQ(IsKnownStorage(c.ziptype), c.known);
    EXPECT_EQ(IsRawStorage(c.ziptype), c.raw);
    EXPECT_EQ(IsGzipStorage(c.ziptype), c.gzip);
    EXPECT_EQ(IsBase64Storage(c.ziptype), c.base64);
    EXPECT_EQ(IsBsonStorage(c.ziptype), c.bson);
  }
}

}  // namespace
}  // namespace bbkconv
