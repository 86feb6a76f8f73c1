// The pinfo JSON: personnel data as recorders and servers send it, the JSON
// counterpart of the pinfo document. Both the saver that turns it into a
// pinfo document and the reader that turns it into PinfoRecord values walk
// it through this one reader, so they agree on what an entry holds and where
// reading stops.
//
// pinfo_json := {"pinfo": [duty_entry...]}
//   duty_entry: {"pid" text, "lgt" text (login time), "lot" text (logout
//               time), "ca" [ca_item...]}
//   ca_item:    {"t" text, "cid" text, and some of the integers "mk", "pt",
//               "cat", "ra", "at", "esec"}
// A member is present when it exists and is not JSON null. A text member that
// is not a JSON string reads as the empty text; an integer member reads as
// jsoncpp's integer value of the member, 0 when absent.
#ifndef BBKCONV_RECORDS_PINFO_JSON_H_
#define BBKCONV_RECORDS_PINFO_JSON_H_

#include <json/value.h>

#include <cstdint>
#include <string>

namespace bbkconv {

// Parses the NUL-terminated text with jsoncpp's reader into *root. False for
// text that is not JSON (the reader's report is dropped), also when the
// reader gives up on deep nesting. REQUIRES: text is not null.
bool ParsePinfoJson(const char* text, Json::Value* root);

// One duty entry or ca item. A value that is not an object has no members.
class PinfoJsonObject {
 public:
  explicit PinfoJsonObject(const Json::Value& value) : value_(value) {}

  bool Has(const char* key) const;
  std::string Text(const char* key) const;
  // Sets *out to the member's integer value (0 when absent). False when
  // jsoncpp cannot convert the member to an integer (a text, an array, a
  // number outside the 32-bit range): the caller then gives up the whole
  // input rather than read a made-up value.
  bool Int(const char* key, int32_t* out) const;
  // The number of elements of the member when it is an array, else 0.
  uint32_t ArraySize(const char* key) const;

 private:
  const Json::Value& Member(const char* key) const;

  const Json::Value& value_;
};

// The steps of one walk; each returns false to abandon the walk.
class PinfoJsonVisitor {
 public:
  virtual ~PinfoJsonVisitor() = default;
  // Before the entry's ca items.
  virtual bool BeginDuty(const PinfoJsonObject& entry) = 0;
  virtual bool CaItem(const PinfoJsonObject& entry, const PinfoJsonObject& item) = 0;
  // After the entry's ca items.
  virtual bool EndDuty(const PinfoJsonObject& entry) = 0;
};

// The number of duty entries: the elements of "pinfo", 0 when root has no
// array "pinfo".
uint32_t PinfoEntryCount(const Json::Value& root);

// Visits the duty entries of root in order. An entry with none of "ca",
// "lgt", "lot" and "pid" ends the walk, and a ca item with none of "cid",
// "t" and "mk" ends its entry's items; what follows them is not read.
// Returns false when a visitor step did.
bool WalkPinfoJson(const Json::Value& root, PinfoJsonVisitor* visitor);

}  // namespace bbkconv

#endif  // BBKCONV_RECORDS_PINFO_JSON_H_
