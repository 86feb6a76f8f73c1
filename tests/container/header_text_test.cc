/*
 * Checks the text SerializeHeader makes from a Json::Value: compact, members sorted by byte, one
 * newline at the end. For ASCII it is compared with Json::FastWriter on a header built by
 * DirectoryHeader; for other bytes the expected text is written out by hand.
 */
#include "container/header_text.h"

#include <gtest/gtest.h>
#include <json/writer.h>

#include <string>

namespace bbkconv {
namespace {

std::string CompactWriterText(const Json::Value& value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  Json::FastWriter writer;
  return writer.write(value);
#pragma GCC diagnostic pop
}

Json::Value DirectoryHeader(int entries) {
  Json::Value header(Json::objectValue);
  header["version"] = "1.0.2";
  header["terid"] = "T\"1\\2\n\t\x01";  // escapes
  header["date"] = "2016-03-05 07:08:09";
  header["st"] = 80000;
  header["et"] = -1;
  Json::Value io(Json::arrayValue);
  // Thirty elements make an array long enough to show any wrapping of lines that a short one would
  // hide.
  for (int i = 0; i < 30; ++i) io.append(i % 2 == 0 ? "" : "in/put");
  header["io"] = io;
  Json::Value flow(Json::arrayValue);
  for (int i = 0; i < entries; ++i) {
    Json::Value entry(Json::objectValue);
    entry["ziptype"] = 5;
    entry["name"] = 1 + i % 3;
    // Above 2147483647, so the value needs the unsigned type and would come out negative if
    // written as a signed 32-bit integer.
    entry["assize"] = 4000000000u;
    entry["bsize"] = 12345;
    entry["spos"] = 481 + i;
    entry["epos"] = 999 + i;
    entry["bwc"] = "";
    flow.append(entry);
  }
  header["flow"] = flow;
  header["empty"] = Json::Value(Json::objectValue);
  header["none"] = Json::Value(Json::arrayValue);
  return header;
}

// For ASCII texts the layout must be the compact writer's, byte for byte:
// short and long arrays, nested objects, escapes, unsigned and negative
// integers, empty containers.
TEST(SerializeHeader, MatchesCompactLayoutForAsciiHeaders) {
  for (int entries : {0, 1, 2, 20}) {
    SCOPED_TRACE(entries);
    const Json::Value header = DirectoryHeader(entries);
    EXPECT_EQ(SerializeHeader(header), CompactWriterText(header));
  }
}

TEST(SerializeHeader, MembersInAscendingByteOrder) {
  Json::Value header(Json::objectValue);
  header["version"] = "1.0.0";
  header["assize"] = 7;
  header["Z"] = 1;
  // The first byte, 0xC3, sorts after the ASCII keys when bytes compare as unsigned; as signed
  // values it would come first. Z (0x5A) precedes the lower-case keys.
  header["\xC3\xA9"] = 2;
  header["b"] = 3;
  EXPECT_EQ(SerializeHeader(header),
            "{\"Z\":1,\"assize\":7,\"b\":3,\"version\":\"1.0.0\",\"\xC3\xA9\":2}\n");
}

TEST(SerializeHeader, KeepsBytesOfAnyCodePage) {
  Json::Value header(Json::objectValue);
  // These bytes must pass through unchanged, neither escaped nor replaced.
  header["terid"] = "\xB2\xE2\xCA\xD4\xB3\xB5";  // GBK, not valid UTF-8
  header["cmp"] = "\xE8\xBD\xA6";                // UTF-8
  EXPECT_EQ(SerializeHeader(header),
            "{\"cmp\":\"\xE8\xBD\xA6\",\"terid\":\"\xB2\xE2\xCA\xD4\xB3\xB5\"}\n");
}

}  // namespace
}  // namespace bbkconv
