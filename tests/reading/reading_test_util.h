// Helpers for the reading tests: documents written as JSON text and read
// through the library's accessor.
#ifndef BBKCONV_TESTS_READING_READING_TEST_UTIL_H_
#define BBKCONV_TESTS_READING_READING_TEST_UTIL_H_

#include <bbkconv/cbson.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bbkconv_test {

// The BSON bytes of a document given as relaxed extended JSON.
std::vector<uint8_t> BsonFromJson(const std::string& json);

// An accessor over bytes, which must outlive it.
std::unique_ptr<CBson> AccessorOver(const std::vector<uint8_t>& bytes);

// An accessor of another kind than the library's, passing every call on:
// the decoders then read through the interface alone.
class ForwardingAccessor final : public CBson {
 public:
  explicit ForwardingAccessor(CBson* inner) : in_(inner) {}
  CBson* Assign(const CBson* other) override { return in_->Assign(other); }
  std::string GetString(const char* n) const override { return in_->GetString(n); }
  int32_t GetInt(const char* n) const override { return in_->GetInt(n); }
  int32_t GetLong(const char* n) const override { return in_->GetLong(n); }
  float GetFloat(const char* n) const override { return in_->GetFloat(n); }
  double GetDouble(const char* n) const override { return in_->GetDouble(n); }
  CBson* GetObject(const char* n) const override { return in_->GetObject(n); }
  CBson* GetArray(const char* n) const override { return in_->GetArray(n); }
  int32_t GetArrayItem(int32_t u) const override { return in_->GetArrayItem(u); }
  CBson* Reserved1(int32_t, int32_t) override { return this; }
  CBson* Reserved2(int32_t, int32_t) override { return this; }
  CBson* Reserved3(int32_t, int32_t) override { return this; }
  CBson* Reserved4(int32_t, int32_t) override { return this; }
  CBson* Reserved5(int32_t, int32_t, int32_t) override { return this; }
  CBson* Reserved6(int32_t, int32_t) override { return this; }
  CBson* Reserved7(int32_t, int32_t, int32_t) override { return this; }
  int32_t GetArraySize() const override { return in_->GetArraySize(); }
  int32_t GetVersion() const override { return in_->GetVersion(); }
  int32_t GetCount(const char* n) const override { return in_->GetCount(n); }
  bool LoadJson(const char* j, int32_t u) override { return in_->LoadJson(j, u); }
  bool GetRawData(const uint8_t** d, int32_t* n) const override { return in_->GetRawData(d, n); }
  bool LoadBuffer(const uint8_t* b, int32_t u) override { return in_->LoadBuffer(b, u); }
  bool HasField(const char* n) const override { return in_->HasField(n); }
  bool HasDottedField(const char* n) const override { return in_->HasDottedField(n); }
  bool ForEach(const char* n, ForEachCallback c, uintptr_t u, const uint8_t* s) const override {
    return in_->ForEach(n, c, u, s);
  }
  bool ForEachEx(const char* n, ForEachExCallback c, uintptr_t f, uintptr_t s) const override {
    return in_->ForEachEx(n, c, f, s);
  }
  bool ToString(std::string* out) const override { return in_->ToString(out); }

 private:
  CBson* in_;
};

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_READING_READING_TEST_UTIL_H_
