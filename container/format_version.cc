/*
 * Reduces a version text to one known value, from which each layout question is answered by naming
 * the versions that qualify.
 */
#include "container/format_version.h"

#include "container/file_format.h"

namespace bbkconv {

// Unmatched text stays kNone, which answers false throughout, so BlackBoxFile reads such a file as
// a single stream without a directory.
FormatVersion::FormatVersion(const std::string& text) : known_(Known::kNone) {
  if (text == kVersion100) known_ = Known::k100;
  if (text == kVersion101) known_ = Known::k101;
  if (text == kVersion102) known_ = Known::k102;
  if (text == kVersion110) known_ = Known::k110;
}

bool FormatVersion::HasDirectory() const {
  return known_ == Known::k101 || known_ == Known::k102 || known_ == Known::k110;
}

bool FormatVersion::HasDeviceFields() const {
  return known_ == Known::k102 || known_ == Known::k110;
}

bool FormatVersion::HasCameraIds() const { return known_ == Known::k110; }

bool FormatVersion::IsAppendable() const { return known_ == Known::k101 || known_ == Known::k102; }

bool FormatVersion::HasStatusForm102() const { return known_ == Known::k102; }

}  // namespace bbkconv
