/*
 * Checks that EnumerationPacer calls for a pause at elements 1001 and 2002, so counting restarts
 * after a pause and the last 498 elements bring none.
 */
#include "document/enumeration_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace bbkconv {
namespace {

TEST(EnumerationPacer, PausesAfterEvery1001stElement) {
  EnumerationPacer pacer;
  std::vector<int> pauses_after;
  for (int element = 1; element <= 2500; ++element) {
    if (pacer.CountElement()) pauses_after.push_back(element);
  }
  EXPECT_EQ(pauses_after, (std::vector<int>{1001, 2002}));
}

}  // namespace
}  // namespace bbkconv
