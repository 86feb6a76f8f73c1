/*
 * Takes a file image apart and builds one again, so that a stream's document can be changed and
 * the directory still fit. ParseFileImage reads the header and copies out the stored bytes of its
 * streams, DecodeStored and EncodeStored turn such bytes into a document and back by storage type,
 * and BuildFileImage writes sizes and positions into the header and lays the streams behind it. A
 * caller that replaces stored bytes sets decoded_size itself, since it goes into "bsize" as it
 * stands.
 */
#include "fuzz/file_image.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "container/base64.h"
#include "container/file_format.h"
#include "container/gzip_codec.h"
#include "container/header_reader.h"
#include "container/header_text.h"

namespace bbkconv_fuzz {
namespace {

constexpr size_t kFirstDecodeRoom = 16 * 1024;

constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters, and a short last group is filled up with '='. The single
// byte 77 makes the group 77 << 16, whose first two six-bit values are 19 and 16, so the text is
// "TQ==".
std::string Base64Encode(const std::vector<uint8_t>& bytes) {
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const size_t left = bytes.size() - i;
    const uint32_t group = (uint32_t{bytes[i]} << 16) |
                           (left > 1 ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (left > 2 ? uint32_t{bytes[i + 2]} : 0);
    text += kBase64Alphabet[(group >> 18) & 63];
    text += kBase64Alphabet[(group >> 12) & 63];
    text += left > 1 ? kBase64Alphabet[(group >> 6) & 63] : '=';
    text += left > 2 ? kBase64Alphabet[group & 63] : '=';
  }
  return text;
}

int32_t IntOrZero(const Json::Value& value) { return bbkconv::Int32OrZero(value); }

bool TakeStream(const uint8_t* data, size_t size, int64_t spos, int64_t assize, int32_t bsize,
                FileImage* image) {
  // spos is held against size before the subtraction, so size - spos cannot wrap. Of 100 bytes,
  // spos 90 allows assize 10 but not 11, and spos 100 with assize 0 gives an empty stream.
  if (spos < 0 || assize < 0 || static_cast<uint64_t>(spos) > size ||
      static_cast<uint64_t>(assize) > size - static_cast<uint64_t>(spos)) {
    return false;
  }
  ImageStream stream;
  stream.stored.assign(data + spos, data + spos + assize);
  stream.decoded_size = bsize;
  image->streams.push_back(std::move(stream));
  return true;
}

}  // namespace

bool ParseFileImage(const uint8_t* data, size_t size, FileImage* image) {
  *image = FileImage();
  if (!bbkconv::ParseHeaderText(data, size, &image->header) || !image->header.isObject()) {
    return false;
  }
  const Json::Value& version = image->header["version"];
  // A version that is missing or not a string counts as a file with a directory.
  image->has_directory = !(version.isString() && version.asString() == bbkconv::kVersion100);
  if (!image->has_directory) {
    image->ziptype = IntOrZero(image->header["ziptype"]);
    const void* nul = std::memchr(data, '\0', size);
    if (nul == nullptr) return false;
    const int64_t start = static_cast<const uint8_t*>(nul) - data + 1;
    return TakeStream(data, size, start, IntOrZero(image->header["assize"]),
                      IntOrZero(image->header["bsize"]), image);
  }
  const Json::Value& flow = image->header["flow"];
  if (!flow.isArray() || flow.empty() || !flow[0].isObject()) return false;
  // The first entry's storage type stands for all streams; the ziptype of later entries is not
  // read.
  image->ziptype = IntOrZero(flow[0]["ziptype"]);
  for (Json::ArrayIndex i = 0; i < flow.size() && i < bbkconv::kMaxStreams; ++i) {
    const Json::Value& entry = flow[i];
    if (!entry.isObject()) return false;
    if (!TakeStream(data, size, IntOrZero(entry["spos"]), IntOrZero(entry["assize"]),
                    IntOrZero(entry["bsize"]), image)) {
      return false;
    }
  }
  return true;
}

std::vector<uint8_t> BuildFileImage(FileImage* image) {
  Json::Value& header = image->header;
  std::string text;
  size_t area = 0;
  if (!image->has_directory) {
    // at() throws when there is no stream, so an image without a directory must hold one.
    const ImageStream& stream = image->streams.at(0);
    header["assize"] = static_cast<Json::Int>(stream.stored.size());
    header["bsize"] = stream.decoded_size;
    text = bbkconv::SerializeHeader(header);
    area = text.size();
  } else {
    Json::Value& flow = header["flow"];
    area = bbkconv::HeaderAreaForStreams(image->streams.size());
    // The positions depend on the area and the area on the text's length,
    // so the layout is repeated until the text fits.
    for (;;) {
      // The streams start one byte past the area, behind the separator. With an area of 1000 and
      // streams of 10 and 20 bytes, the first gets spos 1001 and epos 1011, the second 1011 and
      // 1031: epos is one past the last byte.
      int64_t position = static_cast<int64_t>(area) + 1;
      for (size_t i = 0; i < image->streams.size(); ++i) {
        const ImageStream& stream = image->streams[i];
        Json::Value& entry = flow[static_cast<Json::ArrayIndex>(i)];
        entry["assize"] = static_cast<Json::Int>(stream.stored.size());
        entry["bsize"] = stream.decoded_size;
        entry["spos"] = static_cast<Json::Int64>(position);
        position += static_cast<int64_t>(stream.stored.size());
        entry["epos"] = static_cast<Json::Int64>(position);
      }
      text = bbkconv::SerializeHeader(header);
      if (text.size() <= area) break;
      area += bbkconv::kHeaderAreaStep;
    }
  }
  std::vector<uint8_t> file(text.begin(), text.end());
  // The text is at most area bytes long here, so this pads it to the area and adds the separator,
  // which puts the first stream at the position computed for it.
  file.resize(area + 1, bbkconv::kSeparatorByte);
  for (const ImageStream& stream : image->streams) {
    file.insert(file.end(), stream.stored.begin(), stream.stored.end());
  }
  return file;
}

bool DecodeStored(int32_t ziptype, const std::vector<uint8_t>& stored, size_t max_size,
                  std::vector<uint8_t>* decoded) {
  if (!bbkconv::IsGzipStorage(ziptype)) {
    if (stored.size() > max_size) return false;
    *decoded = stored;
    return true;
  }
  std::string text;
  const uint8_t* member = stored.data();
  size_t length = stored.size();
  if (bbkconv::IsBase64Storage(ziptype)) {
    size_t count = 0;
    text =
        bbkconv::Base64Decode(reinterpret_cast<const char*>(stored.data()), stored.size(), &count);
    member = reinterpret_cast<const uint8_t*>(text.data());
    length = text.size();
  }
  // Most documents are small: a small buffer first, a larger one only when
  // the small one was filled.
  for (size_t room = std::min(kFirstDecodeRoom, max_size);; room = std::min(room * 16, max_size)) {
    decoded->assign(room, 0);
    uint32_t capacity = static_cast<uint32_t>(room);
    if (!bbkconv::GzipExtract(member, static_cast<uint32_t>(length), decoded->data(), &capacity)) {
      return false;
    }
    // GzipExtract leaves the decoded length in capacity. A full buffer may mean that more was to
    // come, so the member is decoded again from its start with 16 times the room, until max_size,
    // where a full buffer is accepted.
    if (capacity < room || room == max_size) {
      decoded->resize(capacity);
      return true;
    }
  }
}

std::vector<uint8_t> EncodeStored(int32_t ziptype, const std::vector<uint8_t>& decoded) {
  if (!bbkconv::IsGzipStorage(ziptype) || decoded.empty()) return decoded;
  // Data that does not compress grows a little as a gzip member, hence the spare room: 8000 bytes
  // get 8000 + 1000 + 1024 = 10024.
  std::vector<uint8_t> member(decoded.size() + decoded.size() / 8 + 1024);
  uint32_t capacity = static_cast<uint32_t>(member.size());
  if (!bbkconv::GzipCompress(decoded.data(), static_cast<uint32_t>(decoded.size()), member.data(),
                             &capacity)) {
    return decoded;
  }
  member.resize(capacity);
  if (!bbkconv::IsBase64Storage(ziptype)) return member;
  const std::string text = Base64Encode(member);
  return std::vector<uint8_t>(text.begin(), text.end());
}

}  // namespace bbkconv_fuzz
