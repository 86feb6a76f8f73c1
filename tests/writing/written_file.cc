/*
 * Takes a written file apart in stored order, so that each check rests on the one before it. The
 * NUL-ended header text is bounded and parsed, then its "flow" entries are walked with a running
 * position that ties each stream to the end of the previous one. The first mismatch ends the walk
 * with a message giving the values found.
 */
#include "tests/writing/written_file.h"

#include <json/reader.h>

#include <algorithm>
#include <memory>

#include "tests/test_util.h"

namespace bbkconv_test {

Json::Value ParseJson(const std::string& text) {
  Json::CharReaderBuilder builder;
  std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
  Json::Value value;
  std::string errors;
  if (!reader->parse(text.data(), text.data() + text.size(), &value, &errors)) {
    // The error comes back as a string value, which fails the isObject() test in TakeApartFile and
    // shows the parser's message when headers are compared.
    return Json::Value("<bad json: " + errors + ">");
  }
  return value;
}

::testing::AssertionResult TakeApartFile(const std::string& path, size_t header_area,
                                         WrittenFile* file) {
  file->bytes = ReadFileBytes(path);
  const std::vector<uint8_t>& bytes = file->bytes;
  const auto nul = std::find(bytes.begin(), bytes.end(), 0);
  file->header_text.assign(bytes.begin(), nul);
  const size_t text_end = file->header_text.size();
  // Past this test bytes[header_area] exists, which the loop below reads.
  if (text_end > header_area || bytes.size() <= header_area) {
    return ::testing::AssertionFailure() << "header text of " << text_end << " bytes, file of "
                                         << bytes.size() << ", area " << header_area;
  }
  for (size_t i = text_end; i <= header_area; ++i) {
    if (bytes[i] != 0) return ::testing::AssertionFailure() << "byte " << i << " is not NUL";
  }
  file->header = ParseJson(file->header_text);
  if (!file->header.isObject() || !file->header["flow"].isArray()) {
    return ::testing::AssertionFailure() << "no flow in " << file->header_text;
  }
  // Copied because removeMember destroys the array inside the header.
  const Json::Value flow = file->header["flow"];
  file->header.removeMember("flow");
  file->streams.clear();
  int64_t position = static_cast<int64_t>(header_area) + 1;
  for (const Json::Value& entry : flow) {
    const int64_t spos = entry["spos"].asInt64();
    const int64_t epos = entry["epos"].asInt64();
    // epos is exclusive: with header_area 480, a first entry of spos 481 and epos 600 needs assize
    // 119, and the next must start at 600. These bounds also keep the Gunzip call inside bytes.
    if (spos != position || epos < spos || epos > static_cast<int64_t>(bytes.size()) ||
        entry["assize"].asInt64() != epos - spos) {
      return ::testing::AssertionFailure()
             << "entry " << entry.toStyledString() << " does not follow at " << position;
    }
    WrittenStream stream;
    stream.entry = entry;
    stream.document = Gunzip(bytes.data() + spos, static_cast<size_t>(epos - spos));
    if (stream.document.empty() ||
        entry["bsize"].asInt64() != static_cast<int64_t>(stream.document.size())) {
      return ::testing::AssertionFailure() << "stream at " << spos << " does not inflate to bsize";
    }
    file->streams.push_back(stream);
    position = epos;
  }
  // With an empty "flow" this holds only for a file of header_area + 1 bytes.
  if (position != static_cast<int64_t>(bytes.size())) {
    return ::testing::AssertionFailure()
           << "bytes after the last stream: " << position << " of " << bytes.size();
  }
  return ::testing::AssertionSuccess();
}

}  // namespace bbkconv_test
