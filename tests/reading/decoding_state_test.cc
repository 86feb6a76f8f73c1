/*
 * Exercises the time filter, the last entry time and the last-time guard that decoding keeps per
 * thread. A DecodeSession begins with an empty filter and entry time and brings the outer ones
 * back when it ends, so tests open one before setting ranges. The guard outlasts a session and is
 * reset by hand. Times are compared as HHMMSS numbers, with both ends of a range included.
 */
#include "reading/decoding_state.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/test_util.h"

namespace bbkconv {
namespace {

// Key(8, 0, 0) is 80000. Keys sort like the times they stand for but are not evenly spaced: 75959
// is followed by 80000.
constexpr int32_t Key(int h, int m, int s) { return h * 10000 + m * 100 + s; }

TEST(TimeKey, IgnoresTheDate) {
  EXPECT_EQ(TimeKey(bbkconv_test::MakeTime(2016, 3, 5, 7, 8, 9)), 70809);
  EXPECT_EQ(TimeKey(bbkconv_test::MakeTime(1999, 1, 1, 23, 59, 59)), 235959);
  EXPECT_EQ(TimeKey(SYSTEMTIME{}), 0);
}

TEST(TimeFilter, EmptyAdmitsEverything) {
  ClearTimeFilter();
  // Neither -1 nor 999999 is a time of day, and (t, -t) can end before it starts; an empty filter
  // must admit even these.
  for (int32_t t : {0, -1, Key(23, 59, 59), 999999}) {
    EXPECT_TRUE(TimeInFilter(t));
    EXPECT_TRUE(RangeTouchesFilter(t, t));
    EXPECT_TRUE(FilterStartInRange(t, -t));
  }
}

TEST(TimeFilter, PredicatesOfOneRange) {
  DecodeSession session;
  SetTimeFilterRanges({TimeRange{Key(8, 0, 0), Key(17, 0, 0)}});
  struct Case {
    const char* name;
    bool result;
    // The predicates run while this array is built, so the filter has to be set above it.
    bool expected;
  } cases[] = {
      {"in: before the start", TimeInFilter(Key(7, 59, 59)), false},
      {"in: the start", TimeInFilter(Key(8, 0, 0)), true},
      {"in: the end", TimeInFilter(Key(17, 0, 0)), true},
      {"in: after the end", TimeInFilter(Key(17, 0, 1)), false},
      {"touches: range inside the pair", RangeTouchesFilter(Key(6, 0, 0), Key(20, 0, 0)), true},
      {"touches: pair before the range", RangeTouchesFilter(Key(6, 0, 0), Key(7, 0, 0)), false},
      {"touches: pair end inside", RangeTouchesFilter(Key(6, 0, 0), Key(8, 0, 0)), true},
      {"touches: pair start inside", RangeTouchesFilter(Key(16, 0, 0), Key(23, 0, 0)), true},
      {"start: inside the pair", FilterStartInRange(Key(7, 0, 0), Key(9, 0, 0)), true},
      {"start: after the pair", FilterStartInRange(Key(9, 0, 0), Key(10, 0, 0)), false},
      {"start: the pair's end", FilterStartInRange(Key(7, 0, 0), Key(8, 0, 0)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.result, c.expected);
  }
}

TEST(TimeFilter, AnyOfSeveralRangesAdmits) {
  DecodeSession session;
  SetTimeFilterRanges(
      {TimeRange{Key(1, 0, 0), Key(2, 0, 0)}, TimeRange{Key(5, 0, 0), Key(6, 0, 0)}});
  EXPECT_TRUE(TimeInFilter(Key(5, 30, 0)));
  EXPECT_FALSE(TimeInFilter(Key(3, 0, 0)));
}

TEST(TimeFilter, FromHeaderNeedsStartBeforeEnd) {
  DecodeSession session;
  SetTimeFilterFromHeader(Key(8, 0, 0), Key(9, 0, 0));
  EXPECT_FALSE(TimeInFilter(Key(10, 0, 0)));
  // Equal ends also drop the range set before: 10:00 was refused above and is admitted now.
  SetTimeFilterFromHeader(Key(8, 0, 0), Key(8, 0, 0));
  EXPECT_TRUE(TimeInFilter(Key(10, 0, 0))) << "st equal to et leaves the filter empty";
}

TEST(DecodeSession, EndsWithItsCallAndRestoresTheOuterOne) {
  {
    DecodeSession outer;
    SetTimeFilterRanges({TimeRange{1, 2}});
    LastCaEntryTime() = "2016-03-05 08:00:00";
    {
      // A host callback that reads again opens a session of its own.
      DecodeSession inner;
      EXPECT_TRUE(TimeInFilter(3));
      EXPECT_EQ(LastCaEntryTime(), "");
      SetTimeFilterRanges({TimeRange{3, 4}});
      EXPECT_FALSE(TimeInFilter(1));
    }
    EXPECT_FALSE(TimeInFilter(3));
    EXPECT_TRUE(TimeInFilter(1));
    EXPECT_EQ(LastCaEntryTime(), "2016-03-05 08:00:00");
  }
  EXPECT_TRUE(TimeInFilter(3));
}

// Another thread sees neither this thread's filter nor its guard.
TEST(DecodeSession, ThreadsKeepTheirOwnState) {
  DecodeSession session;
  SetTimeFilterRanges({TimeRange{1, 2}});
  LastTime() = LastTimeGuard{1, Key(8, 0, 0)};
  bool other_admits = false;
  // Starts at -1 so that the zeros expected below can only come from the thread's own guard.
  LastTimeGuard other_guard{-1, -1};
  std::thread other([&] {
    DecodeSession own;
    other_admits = TimeInFilter(3);
    other_guard = LastTime();
    LastTime() = LastTimeGuard{1, Key(9, 0, 0)};
  });
  // The results are read only after the join, which orders the thread's writes before them.
  other.join();
  EXPECT_TRUE(other_admits);
  EXPECT_EQ(other_guard.active, 0);
  EXPECT_EQ(other_guard.last_key, 0);
  EXPECT_FALSE(TimeInFilter(3));
  EXPECT_EQ(LastTime().last_key, Key(8, 0, 0)) << "the guard lives on from call to call";
  // Clears the guard for later tests on this thread, as the end of the session does not.
  LastTime() = LastTimeGuard{};
}

}  // namespace
}  // namespace bbkconv
