/*
 * Builds a FormatVersion from each text in a table and compares its five properties with the
 * expected ones; the table holds the four known versions and four other texts, for which all five
 * answers must be false.
 */
#include "container/format_version.h"

#include <gtest/gtest.h>

#include <string>

namespace bbkconv {
namespace {

TEST(FormatVersion, EachVersionHasItsProperties) {
  struct Case {
    // A std::string can hold the case of six characters that ends in NUL; read as a plain C string
    // it would be 1.0.2.
    std::string text;
    bool directory;
    bool device_fields;
    bool camera_ids;
    bool appendable;
    bool status_form_102;
  };
  const Case cases[] = {
      {"1.0.0", false, false, false, false, false},
      {"1.0.1", true, false, false, true, false},
      {"1.0.2", true, true, false, true, true},
      {"1.1.0", true, true, true, false, false},
      // Only the exact text names a version.
      {"", false, false, false, false, false},
      {"1.0.2 ", false, false, false, false, false},
      {std::string("1.0.2\0", 6), false, false, false, false, false},
      {"1.0.3", false, false, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    const FormatVersion version(c.text);
    EXPECT_EQ(version.HasDirectory(), c.directory);
    EXPECT_EQ(version.HasDeviceFields(), c.device_fields);
    EXPECT_EQ(version.HasCameraIds(), c.camera_ids);
    EXPECT_EQ(version.IsAppendable(), c.appendable);
    EXPECT_EQ(version.HasStatusForm102(), c.status_form_102);
  }
}

}  // namespace
}  // namespace bbkconv
