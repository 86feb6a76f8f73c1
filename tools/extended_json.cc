#include "extended_json.h"

#include <cstring>
#include <memory>

namespace bbkconv {
namespace tools {
namespace {

struct BsonText {
  void operator()(char* text) const { bson_free(text); }
};
using Text = std::unique_ptr<char, BsonText>;

Text Render(const bson_t* doc, JsonMode mode, size_t* length) {
  return Text(mode == JsonMode::kCanonical ? bson_as_canonical_extended_json(doc, length)
                                           : bson_as_relaxed_extended_json(doc, length));
}

// libbson frames a document's elements as "{ " ... " }" and separates them
// by ", "; an element is rendered alone by rendering a document of just it
// and cutting that frame off, so that keys and values come out exactly as
// in the whole document.
constexpr char kOpen[] = "{ ";
constexpr char kClose[] = " }";
constexpr char kSeparator[] = ", ";
constexpr size_t kOpenLength = sizeof(kOpen) - 1;
constexpr size_t kCloseLength = sizeof(kClose) - 1;

// A container holding more BSON bytes than this is written part by part
// (a record that carries a day's alarms or bus values is megabytes), so
// that no rendering held at once outgrows a few hundred kilobytes.
constexpr uint32_t kSplitBytes = 64 * 1024;

// The BSON bytes of the document or array at iter; 0 for other values.
uint32_t ContainerBytes(const bson_iter_t* iter) {
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  if (BSON_ITER_HOLDS_DOCUMENT(iter)) {
    bson_iter_document(iter, &length, &data);
  } else if (BSON_ITER_HOLDS_ARRAY(iter)) {
    bson_iter_array(iter, &length, &data);
  }
  return length;
}

bool IsLarge(const bson_iter_t* iter) { return ContainerBytes(iter) > kSplitBytes; }

bool PutContainer(const bson_iter_t* iter, JsonMode mode, FILE* out);

// Writes the "key" : part of the element at iter: the rendering of a
// document holding the key and an empty array, cut at the array.
bool PutKey(const bson_iter_t* iter, JsonMode mode, FILE* out) {
  bson_t single = BSON_INITIALIZER;
  bson_t empty = BSON_INITIALIZER;
  const bool built = bson_append_array(&single, bson_iter_key(iter),
                                       static_cast<int>(bson_iter_key_len(iter)), &empty);
  bson_destroy(&empty);
  size_t length = 0;
  Text text;
  if (built) text = Render(&single, mode, &length);
  bson_destroy(&single);
  if (text == nullptr) return false;
  const char* bracket = std::strrchr(text.get(), '[');
  if (bracket == nullptr || bracket < text.get() + kOpenLength) return false;
  std::fwrite(text.get() + kOpenLength, 1, static_cast<size_t>(bracket - text.get()) - kOpenLength,
              out);
  return true;
}

// Writes the text of the element at iter ("key" : value). False when it
// cannot be rendered.
bool PutElement(const bson_iter_t* iter, JsonMode mode, FILE* out) {
  if (IsLarge(iter)) return PutKey(iter, mode, out) && PutContainer(iter, mode, out);
  bson_t single = BSON_INITIALIZER;
  const bool built = bson_append_iter(&single, nullptr, 0, iter);
  size_t length = 0;
  Text text;
  if (built) text = Render(&single, mode, &length);
  bson_destroy(&single);
  if (text == nullptr || length < kOpenLength + kCloseLength) return false;
  std::fwrite(text.get() + kOpenLength, 1, length - kOpenLength - kCloseLength, out);
  return true;
}

// Writes the value of one array item: a large container part by part, a
// document that is not empty directly (libbson frames an empty document
// differently at the top), anything else through a one-element document.
bool PutItem(const bson_iter_t* item, JsonMode mode, FILE* out) {
  if (IsLarge(item)) return PutContainer(item, mode, out);
  if (BSON_ITER_HOLDS_DOCUMENT(item)) {
    uint32_t length = 0;
    const uint8_t* data = nullptr;
    bson_t doc;
    bson_iter_document(item, &length, &data);
    if (!bson_init_static(&doc, data, length)) return false;
    if (!bson_empty(&doc)) {
      size_t text_length = 0;
      const Text text = Render(&doc, mode, &text_length);
      if (text == nullptr) return false;
      std::fwrite(text.get(), 1, text_length, out);
      return true;
    }
  }
  // "{ "key" : value }": the key of an array item is its index, so drop it.
  bson_t single = BSON_INITIALIZER;
  const bool built = bson_append_iter(&single, "0", 1, item);
  size_t length = 0;
  Text text;
  if (built) text = Render(&single, mode, &length);
  bson_destroy(&single);
  constexpr char kIndexKey[] = "{ \"0\" : ";
  constexpr size_t kHead = sizeof(kIndexKey) - 1;
  if (text == nullptr || length < kHead + kCloseLength) return false;
  std::fwrite(text.get() + kHead, 1, length - kHead - kCloseLength, out);
  return true;
}

// Writes the document or array at iter as libbson frames it within its
// parent: "{ " elements " }" or "[ " items " ]", separated by ", ". The
// stream was checked to nest no deeper than kMaxNestingDepth, which bounds
// the recursion.
bool PutContainer(const bson_iter_t* iter, JsonMode mode, FILE* out) {
  const bool is_array = BSON_ITER_HOLDS_ARRAY(iter);
  bson_iter_t child;
  if (!bson_iter_recurse(iter, &child)) return false;
  std::fputs(is_array ? "[ " : kOpen, out);
  bool first = true;
  while (bson_iter_next(&child)) {
    if (!first) std::fputs(kSeparator, out);
    first = false;
    if (!(is_array ? PutItem(&child, mode, out) : PutElement(&child, mode, out))) return false;
  }
  std::fputs(is_array ? " ]" : kClose, out);
  return true;
}

std::string Unrenderable(size_t index, const char* array) {
  return "element " + std::to_string(index) + " of \"" + array + "\" holds text that is not UTF-8";
}

bool PutArrayStreamed(const bson_iter_t* array, JsonMode mode, FILE* out, std::string* error) {
  bson_iter_t items;
  if (!bson_iter_recurse(array, &items)) {
    *error = "the record array cannot be read";
    return false;
  }
  if (!PutKey(array, mode, out)) {
    *error = "the stream holds text that is not UTF-8";
    return false;
  }
  size_t index = 0;
  std::fputs("[ ", out);
  while (bson_iter_next(&items)) {
    if (index > 0) std::fputs(kSeparator, out);
    if (!PutItem(&items, mode, out)) {
      *error = Unrenderable(index, bson_iter_key(array));
      return false;
    }
    ++index;
  }
  std::fputs(" ]", out);
  return true;
}

}  // namespace

bool PutDocumentLine(const bson_t* doc, JsonMode mode, FILE* out) {
  size_t length = 0;
  const Text text = Render(doc, mode, &length);
  if (text == nullptr) return false;
  std::fwrite(text.get(), 1, length, out);
  std::fputc('\n', out);
  return true;
}

bool PutDocumentStreamed(const bson_t* doc, const char* array, JsonMode mode, FILE* out,
                         std::string* error) {
  bson_iter_t iter;
  if (!bson_iter_init(&iter, doc)) {
    *error = "the stream cannot be read";
    return false;
  }
  if (bson_empty(doc)) {
    if (PutDocumentLine(doc, mode, out)) return true;
    *error = "the stream cannot be rendered";
    return false;
  }
  bool first = true;
  while (bson_iter_next(&iter)) {
    std::fputs(first ? kOpen : kSeparator, out);
    first = false;
    if (BSON_ITER_HOLDS_ARRAY(&iter) && std::strcmp(bson_iter_key(&iter), array) == 0) {
      if (!PutArrayStreamed(&iter, mode, out, error)) return false;
    } else if (!PutElement(&iter, mode, out)) {
      *error = "the stream holds text that is not UTF-8";
      return false;
    }
  }
  std::fputs(" }\n", out);
  return true;
}

bool PutRecordLines(const bson_t* doc, const char* array, JsonMode mode, FILE* out,
                    std::string* error) {
  bson_iter_t iter;
  bson_iter_t items;
  if (!bson_iter_init_find(&iter, doc, array) || !BSON_ITER_HOLDS_ARRAY(&iter) ||
      !bson_iter_recurse(&iter, &items)) {
    *error = std::string("the stream has no \"") + array + "\" array";
    return false;
  }
  size_t index = 0;
  while (bson_iter_next(&items)) {
    uint32_t length = 0;
    const uint8_t* data = nullptr;
    bson_t item;
    if (!BSON_ITER_HOLDS_DOCUMENT(&items)) {
      *error = std::string("element ") + std::to_string(index) + " of \"" + array +
               "\" is not a document";
      return false;
    }
    bson_iter_document(&items, &length, &data);
    const bool written =
        IsLarge(&items)
            ? PutContainer(&items, mode, out) && std::fputc('\n', out) != EOF
            : bson_init_static(&item, data, length) && PutDocumentLine(&item, mode, out);
    if (!written) {
      *error = Unrenderable(index, array);
      return false;
    }
    ++index;
  }
  return true;
}

}  // namespace tools
}  // namespace bbkconv
