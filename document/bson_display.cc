#include "document/bson_display.h"

#include <cstring>

#include "document/bson_document.h"
#include "document/owned_bson.h"

namespace bbkconv {
namespace {

constexpr char kUndisplayableValue[] = "?";
// Containers nested this deep show as "{ ... }": libbson's recursion limit.
constexpr int kMaxDisplayDepth = 200;

bool AppendValue(const bson_iter_t& element, int depth, std::string* text);

// libbson displays values only as parts of documents, so a scalar value goes
// into a one-element array, displayed as "[ " value " ]". It is inline
// storage for any scalar but a long text, so libbson allocates little here.
bool AppendScalar(const bson_iter_t& element, std::string* text) {
  BsonDocument holder;
  if (!bson_append_iter(holder.get(), "0", 1, &element)) return false;
  size_t length = 0;
  OwnedBsonText display(bson_array_as_json(holder.get(), &length));
  constexpr size_t kOpen = 2;   // "[ "
  constexpr size_t kClose = 2;  // " ]"
  if (display.get() == nullptr || length < kOpen + kClose) return false;
  text->append(display.get() + kOpen, length - kOpen - kClose);
  return true;
}

// A document or array laid out as libbson lays it out: "{ " then "\"name\" :
// " value for each element, joined by ", ", then " }" ("[ " values " ]" for
// an array). Laid out here rather than by libbson, whose text would grow in
// storage it aborts on when refused, and only the scalars go to libbson.
// False where libbson's display of the whole value fails: a name or a text
// that is not UTF-8, or an element that is malformed or of an unknown type.
bool AppendContainer(const bson_iter_t& element, int depth, std::string* text) {
  if (depth >= kMaxDisplayDepth) {
    text->append("{ ... }");
    return true;
  }
  const bool is_document = bson_iter_type(&element) == BSON_TYPE_DOCUMENT;
  uint32_t length = 0;
  const uint8_t* data = nullptr;
  if (is_document) {
    bson_iter_document(&element, &length, &data);
  } else {
    bson_iter_array(&element, &length, &data);
  }
  bson_t container;
  bson_iter_t child;
  // libbson shows nothing of a container it cannot take as a document.
  if (!bson_init_static(&container, data, length) || !bson_iter_init(&child, &container)) {
    return true;
  }
  text->append(is_document ? "{ " : "[ ");
  bool first = true;
  while (bson_iter_next(&child)) {
    const char* name = bson_iter_key(&child);
    if (name[0] != '\0' && !bson_utf8_validate(name, std::strlen(name), false)) return false;
    if (!first) text->append(", ");
    first = false;
    if (is_document) {
      OwnedBsonText escaped(bson_utf8_escape_for_json(name, -1));
      if (escaped.get() == nullptr) return false;
      text->append("\"").append(escaped.get()).append("\" : ");
    }
    if (!AppendValue(child, depth + 1, text)) return false;
  }
  if (StoppedOnMalformedElement(child)) return false;
  text->append(is_document ? " }" : " ]");
  return true;
}

bool AppendValue(const bson_iter_t& element, int depth, std::string* text) {
  return HoldsContainer(element) ? AppendContainer(element, depth, text)
                                 : AppendScalar(element, text);
}

// The value's display text, or "?" when libbson could not display it.
void AppendValueText(const bson_iter_t& element, std::string* text) {
  const size_t start = text->size();
  if (AppendValue(element, 0, text)) return;
  text->resize(start);
  text->append(kUndisplayableValue);
}

void AppendElementText(const bson_iter_t& element, std::string* text) {
  text->append(bson_iter_key(&element)).append(": ");
  AppendValueText(element, text);
}

}  // namespace

std::string DocumentDisplayText(const DocumentBytes& doc) {
  bson_iter_t iter;
  std::string text;
  if (BeginElements(doc, &iter)) {
    while (bson_iter_next(&iter)) {
      text.append(text.empty() ? "{ " : ", ");
      AppendElementText(iter, &text);
    }
  }
  return text.empty() ? "{}" : text.append(" }");
}

std::string ElementDisplayText(const bson_iter_t& element) {
  std::string text;
  AppendElementText(element, &text);
  return text;
}

}  // namespace bbkconv
