// The format version a header names, and what that version means for the
// layout of the file. The header's "version" text stays the interface; this
// type only answers questions about it.
#ifndef BBKCONV_CONTAINER_FORMAT_VERSION_H_
#define BBKCONV_CONTAINER_FORMAT_VERSION_H_

#include <string>

namespace bbkconv {

class FormatVersion {
 public:
  // The version that text names, byte for byte; any other text, the empty
  // one included, names no known version and has none of the properties.
  explicit FormatVersion(const std::string& text);

  // 1.0.1, 1.0.2 and 1.1.0: the streams are listed in the header's "flow".
  bool HasDirectory() const;
  // 1.0.2 and 1.1.0: the header carries "cmp", "lce", "dbv", "dmcu", "st",
  // "et" and "io".
  bool HasDeviceFields() const;
  // 1.1.0: the header and its directory entries carry camera ids ("bwc").
  bool HasCameraIds() const;
  // 1.0.1 and 1.0.2: a file that may receive one more stream by appending.
  bool IsAppendable() const;
  // 1.0.2: the status records are decoded in the form of that version.
  bool HasStatusForm102() const;

 private:
  enum class Known { kNone, k100, k101, k102, k110 };
  Known known_;
};

}  // namespace bbkconv

#endif  // BBKCONV_CONTAINER_FORMAT_VERSION_H_
