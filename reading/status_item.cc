/*
 * Answers field lookups on one status document by one of two routes: slots filled in a single pass
 * over its elements, or the accessor asked by name. The constructor chooses the route once for the
 * whole item. The gps and alarm containers have slots of their own, found through their head
 * elements in the top-level slots. The ByName and ByPath methods are the accessor route, and their
 * texts share one string, so a view from one is lost at the next text read.
 */
#include "reading/status_item.h"

#include <array>

#include "document/my_cbson.h"
#include "document/name_table.h"
#include "records/status_encoder.h"

namespace bbkconv {
namespace {

// The keys, laid out in their groups.
// clang-format off
constexpr const char* kStatusKeyNames[kStatusKeyCount] = {
    "gpstime", "x", "y", "z", "temp_terin", "temp_carout",
    "cspeed", "gps", "speed", "direction", "voltage",
    "can_bcan", "can_unitspeed", "can_bgps", "can_speed", "can_cspeedtype",
    "can_headlight", "can_signalleft", "can_signalright",
    "can_brakebrive", "can_odometershort", "can_odoemeterwhole", "can_bValidWhole",
    "can_tacholink", "can_keyposition", "can_canswitch_bValidKey",
    "alarm", "alarms", "bwcevent", "obd", "can", "hkcan"};
// clang-format on

constexpr char kAlarmHead[] = "alarm";
constexpr char kGpsHead[] = "gps";
constexpr const char* kGpsCoordinateNames[2] = {"0", "1"};

using AlarmKeyNames = std::array<const char*, kAlarmKeyCount>;

// Names are placed through the key functions, not by position, so they follow the enum's
// numbering. A key added to the enum needs a name here too, or its entry stays null.
AlarmKeyNames MakeAlarmKeyNames() {
  constexpr const char* kUsers[8] = {"user1", "user2", "user3", "user4",
                                     "user5", "user6", "user7", "user8"};
  constexpr const char* kNames[9] = {"un1", "un2", "un3", "un4", "un5", "un6", "un7", "un8", "un9"};
  AlarmKeyNames names{};
  static_assert(sizeof(kAlarmBitNames) / sizeof(kAlarmBitNames[0]) == kAlarmBitKeyCount,
                "one key per alarm bit");
  for (int bit = 0; bit < kAlarmBitKeyCount; ++bit) names[AlarmBitKey(bit)] = kAlarmBitNames[bit];
  // Inputs are numbered from 1 and the name lists from 0, so input 1 takes user1 from index 0.
  // Input 9 has a name key but no user key.
  for (int input = 1; input <= 8; ++input) names[InputAlarmKey(input)] = kUsers[input - 1];
  for (int input = 1; input <= 9; ++input) names[InputNameKey(input)] = kNames[input - 1];
  names[kAlarmBtEvent1] = "btevent1";
  names[kAlarmBtPress] = "btpress";
  return names;
}

const AlarmKeyNames& AlarmNames() {
  // Made on first use and kept for the rest of the program, which lets the table below refer to
  // the array's data.
  static const AlarmKeyNames names = MakeAlarmKeyNames();
  return names;
}

const NameTable& StatusKeyTable() {
  static const NameTable table(kStatusKeyNames, kStatusKeyCount);
  return table;
}

const NameTable& AlarmKeyTable() {
  static const NameTable table(AlarmNames().data(), kAlarmKeyCount);
  return table;
}

const NameTable& GpsCoordinateTable() {
  static const NameTable table(kGpsCoordinateNames, 2);
  return table;
}

// The container a dotted path's head names: as the dotted lookup has it, the
// first element of that name, and only when it holds elements.
bool HeadContainer(const ElementValue* head, DocumentBytes* container) {
  // A missing head, a plain value and a container too small for elements all count as no
  // container, and the slots then stay unfilled.
  if (head == nullptr || !HoldsContainer(*head) || !HasRoomForElements(head->container.size)) {
    return false;
  }
  *container = head->container;
  return true;
}

const char* NameOf(StatusKey key) { return kStatusKeyNames[key]; }

std::string PathOf(const char* head, const char* name) {
  std::string path(head);
  path += '.';
  path += name;
  return path;
}

}  // namespace

StatusItem::StatusItem(CBson& item) : item_(item) {
  const DocumentBytes* doc = OwnDocument(item);
  // Without a document of the library's own, slots_ keeps its initial value and lookups go to the
  // accessor.
  if (doc == nullptr) return;
  top_.Fill(*doc, StatusKeyTable());
  // Where an element's own name holds a '.', a dotted path might name it
  // before its head: the accessor's lookup sorts that out.
  slots_ = !top_.saw_dotted_name();
}

void StatusItem::FillGps() {
  // Set even when no container is found: the flag records that the search was made, so it need not
  // be repeated.
  gps_filled_ = true;
  DocumentBytes gps;
  if (HeadContainer(Top(kKeyGps), &gps)) gps_.Fill(gps, GpsCoordinateTable());
}

void StatusItem::FillAlarm() {
  alarm_filled_ = true;
  DocumentBytes alarm;
  if (HeadContainer(Top(kKeyAlarm), &alarm)) alarm_.Fill(alarm, AlarmKeyTable());
}

bool StatusItem::HasByName(StatusKey key) const { return item_.HasField(NameOf(key)); }

bool StatusItem::IntByName(StatusKey key, int32_t* value) const {
  // The comma expression yields true whatever the value, so a stored 0 still counts as present.
  // When the field is missing, *value is left as it was, and callers rely on the defaults they
  // set.
  return item_.HasField(NameOf(key)) && (*value = item_.GetInt(NameOf(key)), true);
}

bool StatusItem::DoubleByName(StatusKey key, double* value) const {
  return item_.HasField(NameOf(key)) && (*value = item_.GetDouble(NameOf(key)), true);
}

int32_t StatusItem::IntOrZeroByName(StatusKey key) const { return item_.GetInt(NameOf(key)); }

std::string_view StatusItem::TextByName(StatusKey key) {
  // The copy in storage_ keeps the bytes alive after the accessor's returned string is gone.
  storage_ = item_.GetString(NameOf(key));
  return storage_;
}

double StatusItem::GpsCoordinateByPath(int index) const {
  return item_.GetDouble(PathOf(kGpsHead, kGpsCoordinateNames[index]).c_str());
}

int32_t StatusItem::AlarmIntByPath(AlarmKey key) const {
  // For the first input's key this asks for "alarm.user1".
  return item_.GetInt(PathOf(kAlarmHead, AlarmNames()[key]).c_str());
}

bool StatusItem::AlarmTextByPath(AlarmKey key, std::string_view* text) {
  const std::string path = PathOf(kAlarmHead, AlarmNames()[key]);
  // Presence is tested first so that the caller can tell a missing name from an empty text, which
  // returns true.
  if (!item_.HasDottedField(path.c_str())) return false;
  storage_ = item_.GetString(path.c_str());
  *text = storage_;
  return true;
}

void StatusItem::ForEachItem(StatusKey key, ForEachCallback decoder, uintptr_t user) const {
  if (!slots_) {
    const char* name = NameOf(key);
    // Both tests come before the enumeration, so a missing field or an empty container never
    // reaches ForEach.
    if (item_.HasField(name) && item_.GetCount(name) > 0) {
      item_.ForEach(name, decoder, user, nullptr);
    }
    return;
  }
  // An enumeration of a container without elements visits nothing, so the
  // count need not be taken first.
  const ElementValue* found = Top(key);
  // A missing key or a plain value under it is passed over without calling the decoder.
  if (found == nullptr || !HoldsContainer(*found)) return;
  CMyCBson container(found->container, nullptr);
  // The container gets an accessor of its own, so the pacing setting has to be carried over from
  // the document's; otherwise the two routes could enumerate differently.
  container.set_paced(PacesEnumerations(item_));
  container.ForEach(nullptr, decoder, user, nullptr);
}

}  // namespace bbkconv
