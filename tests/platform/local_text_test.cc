#include "platform/local_text.h"

#include <gtest/gtest.h>
#include <locale.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace bbkconv {
namespace {

// Points the environment's locale at name for the test's duration; the
// conversion reads the environment each time, without touching the
// process's own locale.
class EnvironmentLocale {
 public:
  explicit EnvironmentLocale(const char* name) {
    if (const char* old = getenv("LC_ALL")) saved_ = old;
    setenv("LC_ALL", name, 1);
  }
  ~EnvironmentLocale() {
    if (saved_) {
      setenv("LC_ALL", saved_->c_str(), 1);
    } else {
      unsetenv("LC_ALL");
    }
  }

 private:
  std::optional<std::string> saved_;
};

std::string Convert(const std::string& utf8, size_t dest_size) {
  std::string dest(dest_size + 8, 'X');  // guard bytes after the destination
  const size_t length = Utf8ToLocalText(utf8.c_str(), dest.data(), dest_size);
  EXPECT_EQ(dest.substr(dest_size), std::string(8, 'X')) << "wrote past the destination";
  if (dest_size == 0) return std::string();
  EXPECT_EQ(dest[length], '\0');
  return dest.substr(0, length);
}

TEST(Utf8ToLocalText, AsciiLocaleReplacesWhatItCannotHold) {
  EnvironmentLocale locale("C");
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  } cases[] = {
      {"plain ascii", "Door 3", "Door 3"},
      {"two-byte character", "caf\xC3\xA9", "caf?"},
      {"chinese characters", "\xE8\xBD\xA6\xE9\x97\xA8", "??"},
      {"character outside the basic plane", "a\xF0\x9F\x9A\x97z", "a?z"},
      {"invalid byte", "a\xFFz", "a?z"},
      {"cut sequence", "a\xE8\xBD", "a??"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Convert(c.input, 64), c.expected);
  }
}

TEST(Utf8ToLocalText, UnicodeLocaleKeepsTheText) {
  const locale_t probe = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
  if (probe == static_cast<locale_t>(0)) GTEST_SKIP() << "C.UTF-8 locale not available";
  freelocale(probe);
  EnvironmentLocale locale("C.UTF-8");
  EXPECT_EQ(Convert("\xE8\xBD\xA6\xE9\x97\xA8 caf\xC3\xA9", 64),
            "\xE8\xBD\xA6\xE9\x97\xA8 caf\xC3\xA9");
  // Five bytes of room: one three-byte character fits, the next would split.
  EXPECT_EQ(Convert("\xE8\xBD\xA6\xE9\x97\xA8", 5), "\xE8\xBD\xA6");
}

TEST(Utf8ToLocalText, KeepsWithinTheLimits) {
  EnvironmentLocale locale("C");
  const std::string long_text(300, 'a');
  EXPECT_EQ(Convert(long_text, 1000), std::string(kMaxLocalTextBytes - 1, 'a'));
  EXPECT_EQ(Convert(long_text, 16), std::string(15, 'a'));
  EXPECT_EQ(Convert("abc", 1), "");
  EXPECT_EQ(Convert("abc", 0), "");
  // 150 characters outside the basic plane need 300 UTF-16 units; 99 of
  // them fit in 200 units with the NUL.
  std::string astral;
  for (int i = 0; i < 150; ++i) astral += "\xF0\x9F\x9A\x97";
  EXPECT_EQ(Convert(astral, 1000), std::string(99, '?'));
}

}  // namespace
}  // namespace bbkconv
