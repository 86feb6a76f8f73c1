/*
 * Builds container files in memory, so that a test can control the header, the directory entries
 * and the bytes of each stream. Payloads come from BytesOf or Pattern, GzipMember compresses them,
 * and Stream pairs the stored bytes with what the directory will say of them. BuildDirectoryFile
 * lays the streams out and hands header and body to CraftFile, which fixes where the body starts.
 * Input that can't be built throws.
 */
#include "tests/container/crafted_file.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "container/file_format.h"
#include "container/gzip_codec.h"
#include "container/header_text.h"

namespace bbkconv_test {

std::vector<uint8_t> BytesOf(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

std::vector<uint8_t> Pattern(size_t size, uint8_t seed) {
  std::vector<uint8_t> bytes(size);
  // Unsigned arithmetic wraps, so a seed gives the same bytes on every run. The + 1 keeps seed 0
  // from starting at state 0.
  uint32_t state = seed * 2654435761u + 1;
  for (uint8_t& b : bytes) {
    state = state * 1103515245u + 12345u;
    b = static_cast<uint8_t>(state >> 16);
  }
  return bytes;
}

std::vector<uint8_t> GzipMember(const std::vector<uint8_t>& payload) {
  // The extra 1024 bytes leave room for payloads that don't shrink. capacity goes in as the room
  // available and comes back as the member's size.
  std::vector<uint8_t> out(payload.size() + 1024);
  uint32_t capacity = static_cast<uint32_t>(out.size());
  if (!bbkconv::GzipCompress(payload.data(), static_cast<uint32_t>(payload.size()), out.data(),
                             &capacity)) {
    throw std::runtime_error("GzipCompress failed");
  }
  out.resize(capacity);
  return out;
}

std::vector<uint8_t> CraftFile(const std::string& header_text, size_t area,
                               const std::vector<uint8_t>& body) {
  std::vector<uint8_t> file = BytesOf(header_text);
  // Pads with zeros up to area, and one more zero byte follows, so the body starts at area + 1. A
  // longer header text is not cut; it pushes the body back.
  if (area > file.size()) file.resize(area, 0);
  file.push_back(0);
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

std::string SingleStreamHeader(int32_t ziptype, int64_t assize, int64_t bsize) {
  return "{\"assize\":" + std::to_string(assize) + ",\"bsize\":" + std::to_string(bsize) +
         ",\"version\":\"1.0.0\",\"ziptype\":" + std::to_string(ziptype) + "}\n";
}

CraftedStream Stream(const std::vector<uint8_t>& stored, int64_t bsize, int32_t kind,
                     const std::string& bwc) {
  CraftedStream s;
  s.stored = stored;
  s.bsize = bsize;
  s.kind = kind;
  s.bwc = bwc;
  return s;
}

std::vector<uint8_t> BuildDirectoryFile(const DirectoryLayout& layout) {
  const size_t area =
      layout.area != 0 ? layout.area : bbkconv::HeaderAreaForStreams(layout.streams.size());
  Json::Value header = layout.top;
  // Set after copying layout.top, so it replaces a "version" given there, as "flow" does further
  // down.
  header["version"] = layout.version;
  Json::Value flow(Json::arrayValue);
  // Has to match the place where CraftFile puts the body.
  int64_t position = static_cast<int64_t>(area) + 1;
  std::vector<uint8_t> body;
  for (const CraftedStream& s : layout.streams) {
    Json::Value entry(Json::objectValue);
    entry["assize"] = static_cast<Json::Int64>(s.stored.size());
    entry["bsize"] = static_cast<Json::Int64>(s.bsize);
    entry["ziptype"] = layout.ziptype;
    entry["name"] = s.kind;
    entry["spos"] = static_cast<Json::Int64>(position);
    position += static_cast<int64_t>(s.stored.size());
    // epos is one past the stream's last byte and also the next stream's spos. With an area of
    // 1000, streams of 10 and 5 bytes get 1001 to 1011 and 1011 to 1016.
    entry["epos"] = static_cast<Json::Int64>(position);
    if (layout.write_bwc) entry["bwc"] = s.bwc;
    flow.append(entry);
    body.insert(body.end(), s.stored.begin(), s.stored.end());
  }
  header["flow"] = flow;
  const std::string text = bbkconv::SerializeHeader(header);
  // A longer text would shift the body, and the positions already written into it would be wrong.
  if (text.size() > area) throw std::runtime_error("header text does not fit its area");
  body.insert(body.end(), layout.trailing.begin(), layout.trailing.end());
  return CraftFile(text, area, body);
}

void ExpectSameDirectory(const bbkconv::Directory& actual, const bbkconv::Directory& expected) {
  // Stops here when the counts differ, so that the loop doesn't ask expected for entries it lacks.
  ASSERT_EQ(actual.count(), expected.count());
  for (int32_t i = 0; i < actual.count(); ++i) {
    SCOPED_TRACE("entry " + std::to_string(i));
    const bbkconv::StreamEntry& a = actual.entry(i);
    const bbkconv::StreamEntry& e = expected.entry(i);
    EXPECT_EQ(a.kind, e.kind);
    EXPECT_EQ(a.camera_id, e.camera_id);
    EXPECT_EQ(a.offset, e.offset);
    EXPECT_EQ(a.stored_size, e.stored_size);
    EXPECT_EQ(a.decoded_size, e.decoded_size);
    EXPECT_EQ(a.end, e.end);
  }
}

}  // namespace bbkconv_test
