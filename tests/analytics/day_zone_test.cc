// Where the analyses' days begin, against the shared library: fixed offsets
// of the clock and the day zone, named zones of the system's zone database
// with their 23- and 25-hour days, zone files crafted byte by byte under
// TZDIR, and names that must not reach the file system.
#include <bbkconv/bbk.h>
#include <bbkconv/bbk_analytics.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tests/analytics/day_builder.h"
#include "tests/test_util.h"

namespace {

using bbkconv_test::BuildDay;
using bbkconv_test::DayPlan;
using bbkconv_test::ScratchDir;
using bbkconv_test::Stand;
using bbkconv_test::TimeOfKey;

constexpr int64_t kHour = 3600;

struct AnalysisFree {
  void operator()(bbk_analysis_t* a) const { bbk_analysis_free(a); }
};
using AnalysisPtr = std::unique_ptr<bbk_analysis_t, AnalysisFree>;

// Doubles as a UTC second wherever the clock's offset is 0, and so serves as a transition time in
// the zone files too.
int64_t Key(uint16_t year, uint16_t month, uint16_t day, uint16_t hour, uint16_t minute = 0) {
  bbk_time_t t{};
  t.year = year;
  t.month = month;
  t.day = day;
  t.hour = hour;
  t.minute = minute;
  return bbk_time_to_seconds(&t);
}

// Samples a minute apart, standing, from key for hours.
std::vector<bbk_status_t> Standing(int64_t key, int64_t hours) {
  DayPlan plan;
  plan.start = TimeOfKey(key);
  // One sample a minute, so a fully covered day of 24 hours has 1440 records. Without ignition
  // bits the standing counts as parked.
  plan.step_s = 60;
  plan.carries_ignition = false;
  plan.segments = {Stand(hours * kHour, false)};
  return BuildDay(plan).samples;
}

// Hands back the code instead of checking it, since the refusal tests want BBK_EINVAL. out takes
// the pointer on failure too, which lets a test see that no analysis was made.
int Analyze(const std::vector<bbk_status_t>& samples, const bbk_analysis_options_t& options,
            AnalysisPtr* out, bbk_error_t* error) {
  bbk_analysis_t* analysis = nullptr;
  const int code =
      bbk_analyze_samples(samples.data(), samples.size(), nullptr, 0, &options, &analysis, error);
  out->reset(analysis);
  return code;
}

std::vector<bbk_day_summary_t> Days(const std::vector<bbk_status_t>& samples,
                                    const bbk_analysis_options_t& options) {
  AnalysisPtr analysis;
  bbk_error_t error;
  std::vector<bbk_day_summary_t> days;
  if (Analyze(samples, options, &analysis, &error) != BBK_OK) {
    ADD_FAILURE() << error.message;
    return days;
  }
  days.resize(bbk_analysis_day_count(analysis.get()));
  for (size_t i = 0; i < days.size(); ++i) {
    EXPECT_EQ(bbk_analysis_day(analysis.get(), i, &days[i], nullptr), BBK_OK);
  }
  return days;
}

// A day of the zone as the test expects it: its date, first key and length.
struct ExpectedDay {
  int32_t year, month, day;
  int64_t start_key;
  int32_t length_s;
};

// The day dated like expected among days, checked; a wholly covered day is
// all parked.
void ExpectDay(const std::vector<bbk_day_summary_t>& days, const ExpectedDay& expected) {
  // Picks the day by its date because the samples begin and end at noon, which leaves the days at
  // either end covered in part. A 23-hour day should give 82800 s parked and 1380 records.
  for (const bbk_day_summary_t& d : days) {
    if (d.year != expected.year || d.month != expected.month || d.day != expected.day) continue;
    EXPECT_EQ(d.start_key_s, expected.start_key);
    EXPECT_EQ(d.length_s, expected.length_s);
    EXPECT_EQ(d.parked_s, expected.length_s);
    EXPECT_EQ(d.no_data_s, 0);
    EXPECT_EQ(d.records, expected.length_s / 60);
    return;
  }
  ADD_FAILURE() << "no day " << expected.year << "-" << expected.month << "-" << expected.day;
}

TEST(DayZone, FixedOffsetsPlaceMidnight) {
  struct Case {
    const char* name;
    int32_t clock_utc_offset_s;
    int32_t day_utc_offset_s;
    // In clock time: midnight less the day offset plus the clock's. For the last case that is
    // 00:00 + 7 h - 4 h = 03:00.
    int64_t start_key;  // of 2026-03-10
  };
  const Case cases[] = {
      {"the clock's midnight", 0, 0, Key(2026, 3, 10, 0)},
      {"a clock two hours east, days of UTC", 2 * 3600, 0, Key(2026, 3, 10, 2)},
      {"a UTC clock, days five and a half hours east", 0, 5 * 3600 + 1800, Key(2026, 3, 9, 18, 30)},
      {"a clock and days both west", -4 * 3600, -7 * 3600, Key(2026, 3, 10, 3)},
  };
  // Noon on the 8th to noon on the 11th covers 10 March whole in each case; the latest of these
  // days ends at 03:00 on the 11th.
  const std::vector<bbk_status_t> samples = Standing(Key(2026, 3, 8, 12), 72);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bbk_analysis_options_t options = BBK_ANALYSIS_OPTIONS_INIT;
    options.clock_utc_offset_s = c.clock_utc_offset_s;
    options.day_utc_offset_s = c.day_utc_offset_s;
    ExpectDay(Days(samples, options), {2026, 3, 10, c.start_key, 86400});
    AnalysisPtr analysis;
    ASSERT_EQ(Analyze(samples, options, &analysis, nullptr), BBK_OK);
    // A clock ahead of UTC has its offset taken off: two hours east, 1000000 becomes 992800. The
    // day offset plays no part.
    EXPECT_EQ(bbk_analysis_utc_seconds(analysis.get(), 1000000), 1000000 - c.clock_utc_offset_s);
  }
}

bool HasSystemZone(const char* name) {
  const char* dir = std::getenv("TZDIR");
  // An unset or empty TZDIR falls back to the usual directory. Where the file is missing, the test
  // is skipped and does not fail.
  const std::string path =
      std::string(dir != nullptr && *dir ? dir : "/usr/share/zoneinfo") + "/" + name;
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Berlin's spring and autumn days, in the zone file's table and (2040)
// under its footer rule; the clock runs on UTC.
TEST(DayZone, NamedZoneDaysAre23And25HoursLong) {
  if (!HasSystemZone("Europe/Berlin")) GTEST_SKIP() << "no zone database";
  bbk_analysis_options_t options = BBK_ANALYSIS_OPTIONS_INIT;
  options.day_time_zone = "Europe/Berlin";
  // 29 March begins at UTC+1, which is 23:00 UTC the evening before, and ends at UTC+2, which is
  // 22:00 UTC, so 23 hours remain.
  ExpectDay(Days(Standing(Key(2026, 3, 28, 12), 48), options),
            {2026, 3, 29, Key(2026, 3, 28, 23), 23 * 3600});
  // The other way round: from 22:00 UTC under UTC+2 to 23:00 UTC under UTC+1, 25 hours.
  ExpectDay(Days(Standing(Key(2026, 10, 24, 12), 48), options),
            {2026, 10, 25, Key(2026, 10, 24, 22), 25 * 3600});
  ExpectDay(Days(Standing(Key(2026, 7, 1, 12), 48), options),
            {2026, 7, 2, Key(2026, 7, 1, 22), 24 * 3600});
  ExpectDay(Days(Standing(Key(2040, 3, 24, 12), 48), options),
            {2040, 3, 25, Key(2040, 3, 24, 23), 23 * 3600});
  ExpectDay(Days(Standing(Key(2040, 10, 27, 12), 48), options),
            {2040, 10, 28, Key(2040, 10, 27, 22), 25 * 3600});
}

TEST(DayZone, RefusesNamesOutsideTheDatabase) {
  // Among these are names with a leading, doubled or trailing slash, a parent directory, a space,
  // a backslash or a dot. The last two are well formed, but one has no zone file and the other
  // names a directory.
  const char* names[] = {"",
                         "/etc/passwd",
                         "../etc/passwd",
                         "Europe/../../etc/passwd",
                         "Europe//Berlin",
                         "Europe/Berlin/",
                         "Europe/Ber lin",
                         "Europe\\Berlin",
                         "Europe/Berlin.tmp",
                         "Nowhere/Atlantis",
                         "Europe"};
  const std::vector<bbk_status_t> samples = Standing(Key(2026, 3, 10, 12), 1);
  for (const char* name : names) {
    SCOPED_TRACE(name);
    bbk_analysis_options_t options = BBK_ANALYSIS_OPTIONS_INIT;
    options.day_time_zone = name;
    AnalysisPtr analysis;
    bbk_error_t error;
    EXPECT_EQ(Analyze(samples, options, &analysis, &error), BBK_EINVAL);
    EXPECT_EQ(error.code, BBK_EINVAL);
    EXPECT_FALSE(analysis);
  }
}

// ---- Zone files crafted under TZDIR ----

void PutBigEndian32(uint32_t v, std::vector<uint8_t>* out) {
  // Highest byte first, as zone files store numbers: 0x01020304 goes out as 1, 2, 3, 4.
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

void PutBigEndian64(uint64_t v, std::vector<uint8_t>* out) {
  PutBigEndian32(static_cast<uint32_t>(v >> 32), out);
  PutBigEndian32(static_cast<uint32_t>(v), out);
}

// A version 2 zone file: types (offsets; designation "Z" for each), one
// transition per entry of transitions (time, type index), and the footer.
struct Transition {
  int64_t at;
  uint8_t type;
};

// Writes a header and data with 32-bit times, then both again with 64-bit times, and the footer
// between two line feeds. With version '\0' it ends after the first part. Its arguments are
// written as given, so the tests can ask for malformed files as well.
std::vector<uint8_t> ZoneFile(const std::vector<int32_t>& offsets,
                              const std::vector<Transition>& transitions, const std::string& footer,
                              char version = '2') {
  std::vector<uint8_t> out;
  // Makes 44 bytes: 4 of magic, 1 of version, 15 zeros and six counts of 4. The fourth count, that
  // of the transitions, starts at byte 32. RefusesMalformedZoneFiles cuts and patches by these
  // positions.
  auto header = [&] {
    const std::string magic = std::string("TZif") + version;
    out.insert(out.end(), magic.begin(), magic.end());
    out.insert(out.end(), 15, 0);
    // The three zero counts stand for tables that data leaves out; the 2 at the end is the
    // designation "Z" with its closing zero.
    for (uint32_t count : {0u, 0u, 0u, static_cast<uint32_t>(transitions.size()),
                           static_cast<uint32_t>(offsets.size()), 2u}) {
      PutBigEndian32(count, &out);
    }
  };
  // The format fixes the order: all times, all type indices, six bytes per type, then the
  // designations.
  auto data = [&](bool wide) {
    for (const Transition& t : transitions) {
      if (wide) {
        PutBigEndian64(static_cast<uint64_t>(t.at), &out);
      } else {
        PutBigEndian32(static_cast<uint32_t>(t.at), &out);
      }
    }
    for (const Transition& t : transitions) out.push_back(t.type);
    for (int32_t offset : offsets) {
      PutBigEndian32(static_cast<uint32_t>(offset), &out);
      out.push_back(0);  // isdst
      out.push_back(0);  // designation index
    }
    out.push_back('Z');
    out.push_back(0);
  };
  header();
  data(false);
  if (version == '\0') return out;
  header();
  data(true);
  out.push_back('\n');
  out.insert(out.end(), footer.begin(), footer.end());
  out.push_back('\n');
  return out;
}

// Points TZDIR at a scratch directory while it lives.
class ZoneDirectory {
 public:
  ZoneDirectory() {
    const char* old = std::getenv("TZDIR");
    had_old_ = old != nullptr;
    // Copied, because the string getenv points to may not outlast the setenv below.
    if (had_old_) old_ = old;
    setenv("TZDIR", dir_.path().c_str(), 1);
  }
  ~ZoneDirectory() {
    // Runs before dir_ is destroyed, so TZDIR stops naming the directory first. A variable that
    // was unset becomes unset again and is not left empty.
    if (had_old_) {
      setenv("TZDIR", old_.c_str(), 1);
    } else {
      unsetenv("TZDIR");
    }
  }
  ZoneDirectory(const ZoneDirectory&) = delete;
  ZoneDirectory& operator=(const ZoneDirectory&) = delete;

  void Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    bbkconv_test::WriteFileBytes(dir_.File(name), bytes);
  }

 private:
  ScratchDir dir_;
  bool had_old_ = false;
  std::string old_;
};

// days must come in empty: it is sized on success alone, and the loop runs over its size, so after
// a failure nothing is read from the empty analysis.
int AnalyzeInZone(const char* zone, int64_t from_key, std::vector<bbk_day_summary_t>* days,
                  bbk_error_t* error) {
  bbk_analysis_options_t options = BBK_ANALYSIS_OPTIONS_INIT;
  options.day_time_zone = zone;
  AnalysisPtr analysis;
  const std::vector<bbk_status_t> samples = Standing(from_key, 48);
  const int code = Analyze(samples, options, &analysis, error);
  if (code == BBK_OK) days->resize(bbk_analysis_day_count(analysis.get()));
  for (size_t i = 0; i < days->size(); ++i) {
    bbk_analysis_day(analysis.get(), i, &(*days)[i], nullptr);
  }
  return code;
}

TEST(DayZone, ReadsCraftedZoneFiles) {
  ZoneDirectory zones;
  // Table only: UTC+1 until 2026-03-29 01:00 UTC, then UTC+2.
  zones.Put("Table", ZoneFile({3600, 7200}, {{Key(2026, 3, 29, 1), 1}}, ""));
  // Version 1: no footer, 32-bit times.
  zones.Put("Old", ZoneFile({3600, 7200}, {{Key(2026, 3, 29, 1), 1}}, "", '\0'));
  // Rule only, the rule of central Europe with odd names.
  zones.Put("Rule", ZoneFile({3600}, {}, "<+01>-1<+02>,M3.5.0,M10.5.0/3"));
  // A half-hour offset west, without daylight time; a rule by day of year.
  zones.Put("West", ZoneFile({0}, {}, "ABC+3:30"));
  // In West and Julian the table's offset of 0 contradicts the footer, so the expected days show
  // that the footer decides. Its signs run westward: AAA-1 is UTC+1, and ABC+3:30 is three and a
  // half hours behind UTC.
  zones.Put("Julian", ZoneFile({0}, {}, "AAA-1BBB,J88/2,J300/3"));
  struct Case {
    const char* zone;
    int64_t from_key;
    ExpectedDay day;
  };
  const Case cases[] = {
      {"Table", Key(2026, 3, 28, 12), {2026, 3, 29, Key(2026, 3, 28, 23), 23 * 3600}},
      {"Old", Key(2026, 3, 28, 12), {2026, 3, 29, Key(2026, 3, 28, 23), 23 * 3600}},
      {"Rule", Key(2026, 3, 28, 12), {2026, 3, 29, Key(2026, 3, 28, 23), 23 * 3600}},
      {"Rule", Key(2031, 10, 25, 12), {2031, 10, 26, Key(2031, 10, 25, 22), 25 * 3600}},
      {"West", Key(2026, 3, 9, 12), {2026, 3, 10, Key(2026, 3, 10, 3, 30), 24 * 3600}},
      // Day 88 of 2026 (no leap day counted) is March 29.
      {"Julian", Key(2026, 3, 28, 12), {2026, 3, 29, Key(2026, 3, 28, 23), 23 * 3600}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.zone);
    std::vector<bbk_day_summary_t> days;
    bbk_error_t error;
    ASSERT_EQ(AnalyzeInZone(c.zone, c.from_key, &days, &error), BBK_OK) << error.message;
    ExpectDay(days, c.day);
  }
}

TEST(DayZone, RefusesMalformedZoneFiles) {
  // The same bytes as Table in the test above, where they are accepted, so a damaged copy is
  // refused for its damage.
  const std::vector<uint8_t> good = ZoneFile({3600, 7200}, {{Key(2026, 3, 29, 1), 1}}, "");
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  };
  // Entries 3, 4, 10 and 11 start as good and are patched by index below, so the order must hold.
  // Cutting 20 bytes leaves 5 of the 8 bytes of the second part's transition time; 100000 s is
  // about 27.8 hours; M13 asks for a thirteenth month.
  std::vector<Case> cases = {
      {"empty", {}},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 44)},
      {"cut in the second part", std::vector<uint8_t>(good.begin(), good.end() - 20)},
      {"bad magic", good},
      {"unknown version", good},
      {"no types", ZoneFile({}, {}, "")},
      {"type index out of range", ZoneFile({3600}, {{Key(2026, 3, 29, 1), 1}}, "")},
      {"times that do not ascend",
       ZoneFile({3600, 7200}, {{Key(2026, 3, 29, 1), 1}, {Key(2026, 3, 1, 1), 0}}, "")},
      {"an offset of more than 26 hours", ZoneFile({100000}, {}, "")},
      {"a footer that is no rule", ZoneFile({3600}, {}, "CET-1CEST,M13.5.0,M10.5.0")},
      {"a footer without its line feed", good},
      {"a count far past the end", good},
  };
  cases[3].bytes[0] = 'X';
  cases[4].bytes[4] = '9';
  cases[10].bytes.pop_back();  // the footer's closing line feed
  // The count becomes 0xFF000001, over four billion transitions in a file of 132 bytes.
  cases[11].bytes[32] = 0xFF;  // the first part's transition count
  ZoneDirectory zones;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zones.Put("Bad", c.bytes);
    std::vector<bbk_day_summary_t> days;
    bbk_error_t error;
    EXPECT_EQ(AnalyzeInZone("Bad", Key(2026, 3, 28, 12), &days, &error), BBK_EINVAL);
    // The message has to name the zone in quotes, so that a user can tell which one was refused.
    EXPECT_NE(std::string(error.message).find("\"Bad\""), std::string::npos) << error.message;
  }
}

}  // namespace
