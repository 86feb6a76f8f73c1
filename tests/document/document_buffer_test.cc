/*
 * Uses libbson as the reference for DocumentBuffer: the same content is built through both and the
 * finished documents are compared. Containers are opened and closed in strict nesting, and the
 * array keys "0", "1" and so on come from the buffer itself, while the libbson side has to spell
 * them out. Further tests follow the size counters while levels are open, and check a buffer that
 * was cleared and then grown.
 */
#include "document/document_buffer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/records/document_test_util.h"

namespace bbkconv {
namespace {

using bbkconv_test::BsonPtr;
using bbkconv_test::SameDocument;

// The document buffer's bytes as a libbson document, for comparing.
BsonPtr Finished(DocumentBuffer* buffer) {
  // Finish comes before size(), so that the length passed on is that of the closed document.
  // libbson copies the bytes, which lets the result outlive the buffer. A null from Finish becomes
  // an empty pointer, which the callers assert against before comparing.
  const uint8_t* bytes = buffer->Finish();
  if (bytes == nullptr) return BsonPtr();
  return BsonPtr(bson_new_from_data(bytes, buffer->size()));
}

// {"n": 7, "t": "ab"}, built with libbson.
BsonPtr SmallDocument() {
  BsonPtr doc(bson_new());
  bson_append_int32(doc.get(), "n", 1, 7);
  bson_append_utf8(doc.get(), "t", 1, "ab", 2);
  return doc;
}

// Each way of building gives the bytes libbson gives for the same appends.
TEST(DocumentBuffer, BuildsTheBytesLibbsonBuilds) {
  // The lambdas below capture nothing, so they convert to these plain function pointers; whatever
  // a case needs it has to create inside its own body.
  struct Case {
    const char* name;
    void (*build)(DocumentBuffer* buffer);
    void (*expected)(bson_t* doc);
  };
  const Case cases[] = {
      {"nothing", [](DocumentBuffer*) {}, [](bson_t*) {}},
      {"texts and numbers, an empty text and one holding a NUL",
       [](DocumentBuffer* b) {
         b->AppendText("a", "x");
         b->AppendText("", "");
         // The explicit length 3 keeps the NUL and the "q" after it; built from the literal alone,
         // the view would end at "p".
         b->AppendText("nul", std::string_view("p\0q", 3));
         b->AppendInt32("i", -2);
       },
       [](bson_t* d) {
         bson_append_utf8(d, "a", 1, "x", 1);
         bson_append_utf8(d, "", 0, "", 0);
         bson_append_utf8(d, "nul", 3, "p\0q", 3);
         bson_append_int32(d, "i", 1, -2);
       }},
      {"nested documents and arrays, items under their keys",
       [](DocumentBuffer* b) {
         b->BeginArray("l");
         // Twelve items take the keys past "9" to "10" and "11", so that keys of two digits are
         // covered too.
         for (int i = 0; i < 12; ++i) {
           b->BeginItem();
           b->AppendInt32("v", i);
           b->End();
         }
         b->End();
         b->BeginDocument("o");
         b->BeginArray("e");
         b->End();
         b->End();
       },
       [](bson_t* d) {
         bson_t l, o, e, item;
         bson_append_array_begin(d, "l", 1, &l);
         for (int i = 0; i < 12; ++i) {
           const std::string key = std::to_string(i);
           // A length of -1 makes libbson measure the key. Between begin and end the parent must
           // not be appended to, which is why the child is closed before the next turn.
           bson_append_document_begin(&l, key.c_str(), -1, &item);
           bson_append_int32(&item, "v", 1, i);
           bson_append_document_end(&l, &item);
         }
         bson_append_array_end(d, &l);
         bson_append_document_begin(d, "o", 1, &o);
         bson_append_array_begin(&o, "e", 1, &e);
         bson_append_array_end(&o, &e);
         bson_append_document_end(d, &o);
       }},
      {"libbson documents as items and as an item's first elements",
       [](DocumentBuffer* b) {
         const BsonPtr small = SmallDocument();
         b->BeginArray("l");
         b->AppendItem(small.get());
         b->BeginItem();
         // The elements of small go straight into the open item, so item "1" becomes {"n": 7, "t":
         // "ab", "more": 1}, while the item before it holds small as a whole.
         b->AppendElementsOf(small.get());
         b->AppendInt32("more", 1);
         b->End();
         b->End();
       },
       [](bson_t* d) {
         const BsonPtr small = SmallDocument();
         bson_t l, item;
         bson_append_array_begin(d, "l", 1, &l);
         bson_append_document(&l, "0", 1, small.get());
         bson_append_document_begin(&l, "1", 1, &item);
         bson_concat(&item, small.get());
         bson_append_int32(&item, "more", 4, 1);
         bson_append_document_end(&l, &item);
         bson_append_array_end(d, &l);
       }},
      {"other buffers as an array and as items, one of them empty",
       [](DocumentBuffer* b) {
         DocumentBuffer part;  // used as an array: items at its top level
         part.BeginItem();
         part.AppendText("t", "x");
         part.End();
         DocumentBuffer empty;
         b->BeginArray("l");
         // The same buffer is used twice, here as item "0" of the list and below as the array
         // "ca", so appending it must leave its content usable. The empty buffer still takes up
         // key "1", as {}.
         b->AppendItem(part);
         b->AppendItem(empty);
         b->End();
         b->AppendArray("ca", part);
       },
       [](bson_t* d) {
         bson_t l, part, item, empty;
         bson_append_array_begin(d, "l", 1, &l);
         bson_append_document_begin(&l, "0", 1, &part);
         bson_append_document_begin(&part, "0", 1, &item);
         bson_append_utf8(&item, "t", 1, "x", 1);
         bson_append_document_end(&part, &item);
         bson_append_document_end(&l, &part);
         bson_append_document_begin(&l, "1", 1, &empty);
         bson_append_document_end(&l, &empty);
         bson_append_array_end(d, &l);
         bson_append_array_begin(d, "ca", 2, &part);
         bson_append_document_begin(&part, "0", 1, &item);
         bson_append_utf8(&item, "t", 1, "x", 1);
         bson_append_document_end(&part, &item);
         bson_append_array_end(d, &part);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DocumentBuffer buffer;
    c.build(&buffer);
    BsonPtr expected(bson_new());
    c.expected(expected.get());
    const BsonPtr actual = Finished(&buffer);
    // Stops here on a failed build, since the comparison below needs a document.
    ASSERT_TRUE(actual);
    EXPECT_TRUE(SameDocument(actual.get(), expected.get()));
    EXPECT_FALSE(buffer.failed());
  }
}

// The sizes a writer stops on: the finished size counts the closing bytes
// of what is open, the open size that of the innermost level alone.
TEST(DocumentBuffer, SizesCountTheClosingBytes) {
  DocumentBuffer buffer;
  // An empty document is a 4-byte size word and a closing zero.
  EXPECT_EQ(buffer.size(), 5u);
  buffer.BeginArray("bson");  // type, "bson", NUL: 6 bytes before the array
  EXPECT_EQ(buffer.open_size(), 5u);
  buffer.AppendInt32("0", 1);  // 7 bytes
  EXPECT_EQ(buffer.open_size(), 12u);
  // Size word 4, array header 6, array 12 with its own closing zero, and the closing zero of the
  // document: 23.
  EXPECT_EQ(buffer.size(), 4u + 6u + 12u + 1u);
  buffer.End();
  // With the array closed, the top level is the innermost open one, so both counts cover the same
  // bytes.
  EXPECT_EQ(buffer.size(), buffer.open_size());
  ASSERT_NE(buffer.Finish(), nullptr);
  // The closing byte was already counted before Finish, so the size stays at 23.
  EXPECT_EQ(buffer.size(), 23u);
}

// A buffer emptied for reuse numbers its items from 0 again and holds only
// what came after; one that grows past its first storage keeps every byte.
TEST(DocumentBuffer, ReusedAndGrownBuffersKeepTheirBytes) {
  DocumentBuffer buffer;
  buffer.AppendText("gone", "x");
  buffer.Clear();
  BsonPtr expected(bson_new());
  bson_t item;
  // Each item is a document of 313 bytes plus its type and key, so 100 of them come to 31695 bytes
  // with the outer 5.
  const std::string text(300, 'z');
  for (int i = 0; i < 100; ++i) {
    buffer.BeginItem();
    buffer.AppendText("t", text);
    buffer.End();
    const std::string key = std::to_string(i);
    bson_append_document_begin(expected.get(), key.c_str(), -1, &item);
    bson_append_utf8(&item, "t", 1, text.data(), static_cast<int>(text.size()));
    bson_append_document_end(expected.get(), &item);
  }
  const BsonPtr actual = Finished(&buffer);
  ASSERT_TRUE(actual);
  EXPECT_TRUE(SameDocument(actual.get(), expected.get()));
}

}  // namespace
}  // namespace bbkconv
