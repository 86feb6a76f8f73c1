/*
 * Builds the benchmark's stream documents straight with libbson, compresses and writes them with
 * zlib, and reads such streams back by inflating and iterating. On the write path, WriteFloorFile
 * has BuildFloorDocument turn each status record into one array item, then passes the finished
 * bytes through GzipAtLibrarySettings to a file. On the read path, LocateMainStream takes a
 * stream's place and decoded size from a JSON header, and ReadFloor uses them to inflate the
 * stream and hand it to Walk. No state outlives a call, and failures come back as false, 0 or an
 * empty vector.
 */
#include "bench/dependency_floor.h"

#include <json/json.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

namespace bbkconv_bench {
namespace {

// Indexed by bit position in alarmBits: bit 0 is "sensor", bit 6 is "7" and bit 12 is "Ign".
// Reordering the entries changes which bit each key reports.
constexpr const char* kAlarmBitNames[13] = {"sensor",  "acc", "speedhigh", "speedlow", "temphigh",
                                            "templow", "7",   "8",         "9",        "10",
                                            "11",      "12",  "Ign"};
constexpr const char* kUserKeys[8] = {"user1", "user2", "user3", "user4",
                                      "user5", "user6", "user7", "user8"};
constexpr const char* kNameKeys[9] = {"un1", "un2", "un3", "un4", "un5",
                                      "un6", "un7", "un8", "un9"};

// Keeps the length beside the text so that AppendTime need not measure the string again.
struct TimeText {
  char text[40];
  int length;
};

TimeText Render(const SYSTEMTIME& t) {
  TimeText out;
  // snprintf returns the length it wanted to write, which equals the text's real length only while
  // the buffer is large enough. Six 16-bit fields of at most five digits plus five separators make
  // 35 characters, so 40 bytes leave room for the terminator.
  out.length = std::snprintf(out.text, sizeof(out.text), "%d-%02d-%02d %02d:%02d:%02d", t.wYear,
                             t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
  return out;
}

void AppendTime(bson_t* doc, const char* key, int key_length, const SYSTEMTIME& t) {
  const TimeText time = Render(t);
  bson_append_utf8(doc, key, key_length, time.text, time.length);
}

// The slot is a fixed-size field that may be full with no terminating NUL, so strnlen stops at
// slot_size. A slot that begins with NUL gives an empty string element, not a missing one.
void AppendSlotText(bson_t* doc, const char* key, const char* slot, size_t slot_size) {
  bson_append_utf8(doc, key, -1, slot, static_cast<int>(strnlen(slot, slot_size)));
}

// Zero is expressed by leaving the key out, so documents differ in element count from one record
// to the next.
void AppendIfNonZero(bson_t* doc, const char* key, int32_t value) {
  if (value != 0) bson_append_int32(doc, key, -1, value);
}

// Inputs are numbered from 1 while the arrays start at 0, so input must be at least 1; input 9
// reads index 8. An input is in alarm when its level equals its own alarm level, whether that is
// high or low.
bool InputInAlarm(const StatusRecord& r, int input) {
  return r.inputsValid != 0 && r.inputLevel[input - 1] == r.inputAlarmLevel[input - 1];
}

// Writes the elements both stream shapes share, in a fixed order. Each reading depends on its own
// validity flag, and an invalid one leaves no element behind. The literal numbers are key lengths
// and must match their keys exactly, such as 10 for "temp_terin"; a wrong one would cut the key
// short or read past it.
void AppendCommon(const StatusRecord& r, bson_t* doc) {
  AppendTime(doc, "gpstime", 7, r.time);
  if (r.gsensorValid) {
    bson_append_double(doc, "x", 1, r.gx);
    bson_append_double(doc, "y", 1, r.gy);
    bson_append_double(doc, "z", 1, r.gz);
  }
  if (r.tempInValid) bson_append_double(doc, "temp_terin", 10, r.tempIn);
  if (r.tempOutValid) bson_append_double(doc, "temp_carout", 11, r.tempOut);
  // Only the value 1 counts as valid here, whereas the other flags accept anything nonzero.
  if (r.cspeedValid == 1) bson_append_int32(doc, "cspeed", 6, r.cspeed);
  if (r.gpsValid) {
    bson_t gps;
    // While the child array is open it writes into the parent's buffer, so nothing may be appended
    // to doc until the matching end call. That is why speed and direction follow it.
    bson_append_array_begin(doc, "gps", 3, &gps);
    bson_append_double(&gps, "0", 1, r.gps0);
    bson_append_double(&gps, "1", 1, r.gps1);
    bson_append_array_end(doc, &gps);
    bson_append_int32(doc, "speed", 5, r.speed);
    bson_append_int32(doc, "direction", 9, r.direction);
  }
  if (r.voltageValid) bson_append_double(doc, "voltage", 7, r.voltage);
}

void AppendVehicleBus(const StatusRecord& r, bson_t* doc) {
  if (!r.canValid) return;
  bson_append_bool(doc, "can_bcan", 8, true);
  bson_append_int32(doc, "can_unitspeed", 13, r.canUnitSpeed);
  if (r.gpsValid) bson_append_bool(doc, "can_bgps", 8, true);
  AppendIfNonZero(doc, "can_speed", r.canSpeed);
  AppendIfNonZero(doc, "can_cspeedtype", r.cspeedType);
  AppendIfNonZero(doc, "can_headlight", r.canHeadlight);
  AppendIfNonZero(doc, "can_signalleft", r.canSignalLeft);
  AppendIfNonZero(doc, "can_signalright", r.canSignalRight);
  AppendIfNonZero(doc, "can_brakebrive", r.canBrake);
  AppendIfNonZero(doc, "can_odometershort", r.canOdometerShort);
  // One 32-bit field carries two values: the low 31 bits are the reading and the top bit is a
  // flag. For example, 0x80000064 gives can_odoemeterwhole 100 and can_bValidWhole 1, while 0x64
  // gives 100 and no flag element.
  AppendIfNonZero(doc, "can_odoemeterwhole", static_cast<int32_t>(r.canOdometer & 0x7FFFFFFFu));
  AppendIfNonZero(doc, "can_bValidWhole", static_cast<int32_t>(r.canOdometer >> 31));
  AppendIfNonZero(doc, "can_tacholink", r.canTachoLink);
  // The low seven bits and what lies above them become separate elements. A canKey of 5 gives
  // can_keyposition 5 and no can_canswitch_bValidKey, since zero is left out.
  AppendIfNonZero(doc, "can_keyposition", r.canKey & 0x7F);
  AppendIfNonZero(doc, "can_canswitch_bValidKey", r.canKey >> 7);
}

// The "alarm" object is written even when nothing is in alarm, and is then empty if the inputs are
// not valid. An alarmBits of 0x1001 yields "sensor": 1 and "Ign": 1.
void AppendAlarmObject(const StatusRecord& r, bson_t* doc) {
  bson_t alarm;
  bson_append_document_begin(doc, "alarm", 5, &alarm);
  for (int bit = 0; bit < 13; ++bit) {
    if ((r.alarmBits >> bit) & 1u) bson_append_int32(&alarm, kAlarmBitNames[bit], -1, 1);
  }
  if (r.inputsValid) {
    for (int input = 1; input <= 8; ++input) {
      if (InputInAlarm(r, input)) bson_append_int32(&alarm, kUserKeys[input - 1], 5, 1);
      // The name goes in for each input, in alarm or not, so the order runs user1, un1, user2, un2
      // and so on, with the user keys present only for inputs in alarm.
      AppendSlotText(&alarm, kNameKeys[input - 1], r.inputNames[input - 1], 16);
    }
    // Input 9 stands outside the loop because its alarm sets two keys of its own instead of a user
    // key.
    if (InputInAlarm(r, 9)) {
      bson_append_int32(&alarm, "btevent1", 8, 1);
      bson_append_int32(&alarm, "btpress", 7, 1);
    }
    AppendSlotText(&alarm, "un9", r.inputNames[8], 16);
  }
  bson_append_document_end(doc, &alarm);
}

// Appends "key": [documents...] with each document written by encode.
template <typename Record, typename Encode>
void AppendArray(bson_t* doc, const char* key, const std::vector<Record>& records, Encode encode) {
  // BSON arrays are documents whose keys are "0", "1", "2" and so on, so each item needs its index
  // as text. An empty vector still produces the key, with an empty array.
  bson_t array;
  bson_append_array_begin(doc, key, -1, &array);
  char key_buffer[16];
  for (uint32_t i = 0; i < records.size(); ++i) {
    const char* item_key = nullptr;
    // item_key may point at a constant string inside libbson or at key_buffer, depending on the
    // index. The append must therefore use item_key, never key_buffer itself.
    const size_t length = bson_uint32_to_string(i, &item_key, key_buffer, sizeof(key_buffer));
    bson_t item;
    bson_append_document_begin(&array, item_key, static_cast<int>(length), &item);
    encode(records[i], &item);
    bson_append_document_end(&array, &item);
  }
  bson_append_array_end(doc, &array);
}

void EncodeAlarm(const AlarmRecord& a, bson_t* doc) {
  bson_append_int32(doc, "type", 4, a.type);
  AppendTime(doc, "from", 4, a.from);
  AppendTime(doc, "to", 2, a.to);
  bson_append_int32(doc, "bj", 2, a.bj);
  bson_append_int32(doc, "ch", 2, a.ch);
  bson_append_int32(doc, "step", 4, a.step);
  bson_append_int32(doc, "utf8", 4, a.utf8);
  AppendSlotText(doc, "ainfo", a.ainfo, sizeof(a.ainfo));
}

void EncodeObd(const ObdRecord& o, bson_t* doc) {
  AppendTime(doc, "time", 4, o.time);
  // The table fixes the order in which the unsigned counters are appended. BSON has no unsigned
  // 32-bit type, so each is stored as int32.
  const struct {
    const char* key;
    uint32_t value;
  } counters[] = {{"Engline_rpm", o.Engline_rpm},
                  {"Speed", o.Speed},
                  {"Vehicles_travel", o.Vehicles_travel},
                  {"Gross_vehicle_range", o.Gross_vehicle_range},
                  {"Fuel_charge", o.Fuel_charge},
                  {"Fuel_consumption", o.Fuel_consumption},
                  {"Average_Fuel_consumption", o.Average_Fuel_consumption},
                  {"Total_burnoff", o.Total_burnoff},
                  {"Intake_pressure", o.Intake_pressure},
                  {"Oil_pressure", o.Oil_pressure},
                  {"Actual_comm_rail_pressure", o.Actual_comm_rail_pressure},
                  {"Comm_rail_pressure_target_v", o.Comm_rail_pressure_target_v},
                  {"Main_spray_duration", o.Main_spray_duration},
                  {"Spray_duration_1", o.Spray_duration_1}};
  for (const auto& c : counters) bson_append_int32(doc, c.key, -1, static_cast<int32_t>(c.value));
  bson_append_double(doc, "Intake_temperature", -1, o.Intake_temperature);
  bson_append_double(doc, "Coolant_temperature", -1, o.Coolant_temperature);
  bson_append_int32(doc, "Hand_break_stat", -1, o.Hand_break_stat);
  bson_append_int32(doc, "Normal_break_stat", -1, o.Normal_break_stat);
  bson_append_int32(doc, "Normal_accelerator", -1, o.Normal_accelerator);
}

// Sums every value of doc into totals, at every depth.
// The elements at depth 1 are the items of the stream's array.
void Walk(const uint8_t* data, uint32_t size, int depth, WalkTotals* totals) {
  // The iterator reads data in place, and the nested calls get pointers into the same buffer, so
  // it must stay alive until the outermost call returns. Totals are added to, not reset. For
  // {"bson": [a, b]} the root call sees one element at depth 0, and the next call counts a and b
  // as items at depth 1.
  bson_iter_t iter;
  if (!bson_iter_init_from_data(&iter, data, size)) return;
  while (bson_iter_next(&iter)) {
    ++totals->elements;
    if (depth == 1) ++totals->items;
    switch (bson_iter_type(&iter)) {
      case BSON_TYPE_DOUBLE: totals->checksum += bson_iter_double(&iter); break;
      case BSON_TYPE_INT32: totals->checksum += bson_iter_int32(&iter); break;
      case BSON_TYPE_INT64: totals->checksum += static_cast<double>(bson_iter_int64(&iter)); break;
      case BSON_TYPE_BOOL: totals->checksum += bson_iter_bool(&iter) ? 1 : 0; break;
      case BSON_TYPE_UTF8: {
        uint32_t length = 0;
        const char* text = bson_iter_utf8(&iter, &length);
        // Adding the length and the last byte makes the walk touch the text itself. "abc" adds 3 +
        // 99 = 102, and an empty string adds 0 without indexing before its start.
        totals->checksum += length + (length > 0 ? static_cast<uint8_t>(text[length - 1]) : 0);
        break;
      }
      case BSON_TYPE_DOCUMENT:
      case BSON_TYPE_ARRAY: {
        uint32_t length = 0;
        const uint8_t* inner = nullptr;
        if (BSON_ITER_HOLDS_DOCUMENT(&iter)) {
          bson_iter_document(&iter, &length, &inner);
        } else {
          bson_iter_array(&iter, &length, &inner);
        }
        Walk(inner, length, depth + 1, totals);
        break;
      }
      default: break;
    }
  }
}

// Seeks to the end to learn the size, then rewinds and reads it all in one call. A short read
// counts as failure, and the file is closed on each return path by the unique_ptr.
bool ReadWhole(const std::string& path, std::vector<uint8_t>* bytes) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (file == nullptr || std::fseek(file.get(), 0, SEEK_END) != 0) return false;
  const long length = std::ftell(file.get());
  if (length < 0 || std::fseek(file.get(), 0, SEEK_SET) != 0) return false;
  bytes->resize(static_cast<size_t>(length));
  return std::fread(bytes->data(), 1, bytes->size(), file.get()) == bytes->size();
}

}  // namespace

// Appends to doc, which must be freshly initialised for "bson" to be its only element. The duty
// records in days.people are not used.
void BuildFloorDocument(const RecorderDays& days, StreamShape shape, FloorDocument* doc) {
  bson_t array;
  bson_append_array_begin(doc->get(), "bson", 4, &array);
  char key_buffer[16];
  for (uint32_t i = 0; i < days.status.size(); ++i) {
    const StatusRecord& r = days.status[i];
    const char* key = nullptr;
    const size_t key_length = bson_uint32_to_string(i, &key, key_buffer, sizeof(key_buffer));
    bson_t item;
    bson_append_document_begin(&array, key, static_cast<int>(key_length), &item);
    AppendCommon(r, &item);
    if (shape == StreamShape::kFullWriter) {
      AppendVehicleBus(r, &item);
      // The alarm and engine records of all the days hang on the first status document alone, so
      // with no status records they are not written at all.
      if (i == 0) {
        AppendArray(&item, "alarms", days.alarms, &EncodeAlarm);
        AppendArray(&item, "obd", days.obd, &EncodeObd);
      }
    } else {
      AppendAlarmObject(r, &item);
    }
    bson_append_document_end(&array, &item);
  }
  bson_append_array_end(doc->get(), &array);
}

// Window bits 31 mean a 15-bit window plus 16, which asks zlib for a gzip wrapper. The
// deflateBound call has to follow deflateInit2 because the bound depends on those settings; a
// buffer of that size lets one Z_FINISH call take the whole input.
std::vector<uint8_t> GzipAtLibrarySettings(const uint8_t* data, uint32_t size) {
  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return {};
  }
  // Left uninitialised, as the library's own output buffer: only the bytes
  // written become resident.
  const uLong capacity = deflateBound(&stream, size);
  std::unique_ptr<uint8_t[]> out(new uint8_t[capacity]);
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = size;
  stream.next_out = out.get();
  stream.avail_out = static_cast<uInt>(capacity);
  const int result = deflate(&stream, Z_FINISH);
  // The state is released before the result is tested, so the failure path does not leak it.
  // total_out lives in the z_stream itself and is still readable afterwards.
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return {};
  return std::vector<uint8_t>(out.get(), out.get() + stream.total_out);
}

bool Gunzip(const uint8_t* data, size_t length, uint8_t* out, uint32_t size) {
  z_stream stream{};
  if (inflateInit2(&stream, 31) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(length);
  stream.next_out = out;
  stream.avail_out = size;
  const int result = inflate(&stream, Z_FINISH);
  // Both tests are needed. With size 100, a member that holds 99 bytes ends normally but fails the
  // count, and one that holds 101 fills the buffer without reaching Z_STREAM_END.
  const bool complete = result == Z_STREAM_END && stream.total_out == size;
  inflateEnd(&stream);
  return complete;
}

bool Gunzip(const uint8_t* data, size_t length, std::vector<uint8_t>* out, uint32_t size) {
  // After a failure out keeps the requested size, so callers must go by the return value and not
  // by whether it is empty.
  out->resize(size);
  return Gunzip(data, length, out->data(), size);
}

// The stream starts at offset header_bytes. With a nonzero header_bytes the file begins with NUL,
// so LocateMainStream finds no JSON and returns false for it.
size_t WriteFloorFile(const RecorderDays& days, StreamShape shape, size_t header_bytes,
                      const std::string& path) {
  FloorDocument doc;
  BuildFloorDocument(days, shape, &doc);
  const std::vector<uint8_t> compressed = GzipAtLibrarySettings(doc.data(), doc.size());
  if (compressed.empty()) return 0;
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "w+b"), &std::fclose);
  if (file == nullptr) return 0;
  const std::vector<uint8_t> header(header_bytes, 0);
  // The flush pushes buffered bytes out while an error can still be reported as 0.
  if (std::fwrite(header.data(), 1, header.size(), file.get()) != header.size() ||
      std::fwrite(compressed.data(), 1, compressed.size(), file.get()) != compressed.size() ||
      std::fflush(file.get()) != 0) {
    return 0;
  }
  return compressed.size();
}

bool LocateMainStream(const std::string& path, StreamLocation* where) {
  std::ifstream in(path, std::ios::binary);
  std::string header;
  // The JSON text ends at the first NUL, so the binary data behind it never reaches the parser.
  std::getline(in, header, '\0');
  Json::Value root;
  Json::Reader reader;
  if (!reader.parse(header, root) || !root.isObject()) return false;
  const Json::Value& flow = root["flow"];
  // The first entry is read only once flow is known to be a non-empty array. A member missing from
  // that entry reads as 0. On a false return, where is left unchanged.
  if (!flow.isArray() || flow.empty()) return false;
  where->offset = flow[0]["spos"].asUInt64();
  where->stored = flow[0]["assize"].asUInt64();
  where->decoded = flow[0]["bsize"].asUInt();
  return true;
}

bool ReadFloor(const std::string& path, const StreamLocation& where, WalkTotals* totals) {
  std::vector<uint8_t> file;
  if (!ReadWhole(path, &file) || where.offset + where.stored > file.size()) return false;
  // Left uninitialised, as the library's own stream buffer: inflate writes
  // every byte.
  std::unique_ptr<uint8_t[]> doc(new uint8_t[where.decoded]);
  if (!Gunzip(file.data() + where.offset, where.stored, doc.get(), where.decoded)) return false;
  *totals = WalkTotals();
  // Depth 0 makes the root's own elements the top level, which Walk relies on to tell array items
  // apart.
  Walk(doc.get(), where.decoded, 0, totals);
  return true;
}

}  // namespace bbkconv_bench
