/*
 * Renders BSON as one line of display text, a document as its elements in braces and an element as
 * its key, a colon and its value. Each value takes a detour through libbson's array display, and
 * its brackets are then cut off.
 */
#include "reading/bson_display.h"

#include "reading/owned_bson.h"

namespace bbkconv {
namespace {

constexpr char kUndisplayableValue[] = "?";

// libbson displays values only as parts of documents, so the value goes into
// a one-element array, displayed as "[ " value " ]".
std::string ValueDisplayText(const bson_iter_t& element) {
  OwnedBson holder;
  if (!bson_append_iter(holder.get(), "0", 1, &element)) return kUndisplayableValue;
  size_t length = 0;
  OwnedBsonText text(bson_array_as_json(holder.get(), &length));
  constexpr size_t kOpen = 2;   // "[ "
  constexpr size_t kClose = 2;  // " ]"
  if (text.get() == nullptr || length < kOpen + kClose) return kUndisplayableValue;
  // For the value 5 the array text is "[ 5 ]", length 5, so one character from offset 2 remains.
  return std::string(text.get() + kOpen, length - kOpen - kClose);
}

}  // namespace

std::string DocumentDisplayText(const DocumentBytes& doc) {
  bson_iter_t iter;
  std::string text;
  if (BeginElements(doc, &iter)) {
    while (bson_iter_next(&iter)) {
      text += text.empty() ? "{ " : ", ";
      text += ElementDisplayText(iter);
    }
  }
  // Text is still empty when the document has no elements or could not be opened.
  return text.empty() ? "{}" : text + " }";
}

std::string ElementDisplayText(const bson_iter_t& element) {
  return std::string(bson_iter_key(&element)) + ": " + ValueDisplayText(element);
}

}  // namespace bbkconv
