/*
 * Runs the converter library's entry points one at a time and boils each call's outputs down to a
 * single string, so that two runs can be compared with a plain string compare. Each wrapper
 * creates its own output objects, makes one library call and feeds the return value and outputs to
 * a Digest in a fixed order. The string spells out results, byte sizes and record counts, and ends
 * with one hash over the output bytes. Outputs are locals and the one shared object is a constant,
 * so wrappers running at the same time share no mutable state here.
 */
#include "tests/concurrency/call_digest.h"

#include <cstring>
#include <memory>
#include <string>

namespace bbkconv_test {
namespace {

// FNV-1a over the bytes of each record, with the counts spelled out.
class Digest {
 public:
  // Only the bytes enter the hash; the name and size go into the text, which is what marks where
  // one block ends and the next begins. The hash carries on from block to block, so the order of
  // Add calls matters. A size of 0 leaves the hash unchanged and never reads data, so an empty
  // vector's pointer is fine.
  Digest& Add(const char* name, const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) hash_ = (hash_ ^ bytes[i]) * 1099511628211ull;
    text_ += std::string(name) + "=" + std::to_string(size) + " ";
    return *this;
  }
  // Hashes the records as raw memory, so Record must be a flat type: a pointer inside it would
  // make equal contents hash differently. Two records of 24 bytes add "status=48 #2 " to the text.
  template <typename Record>
  Digest& Add(const char* name, const std::vector<Record>& records) {
    Add(name, records.data(), records.size() * sizeof(Record));
    text_ += std::string("#") + std::to_string(records.size()) + " ";
    return *this;
  }
  // Goes into the text only, not the hash. A bool arrives as 0 or 1.
  Digest& Result(int64_t result) {
    text_ += "result=" + std::to_string(result) + " ";
    return *this;
  }
  // The hash comes last, in decimal. An empty byte vector passed to DigestOf gives "bytes=0 #0
  // 14695981039346656037", the untouched starting value.
  std::string Text() const { return text_ + std::to_string(hash_); }

 private:
  uint64_t hash_ = 14695981039346656037ull;
  std::string text_;
};

// The header is hashed as a whole block, so fields a call leaves alone and padding must start from
// a known value rather than stack leftovers.
HeaderInfo EmptyHeader() {
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  return info;
}

// One set of outputs for all the status readers. A vector that a reader does not pass on stays
// empty and shows as "people=0 #0 ", which keeps the layout the same across readers.
struct StatusOutputs {
  std::vector<StatusRecord> status;
  std::vector<AlarmRecord> alarms;
  std::vector<ObdRecord> obd;
  std::vector<TransitBusRecord> transit;
  std::vector<CarBusRecord> car;
  std::vector<PinfoRecord> people;
  HeaderInfo info = EmptyHeader();
  int32_t progress = 0;

  std::string Text(bool result) const {
    Digest digest;
    digest.Result(result).Add("status", status).Add("alarms", alarms).Add("obd", obd);
    digest.Add("transit", transit).Add("car", car).Add("people", people);
    digest.Add("header", &info, sizeof(info)).Add("progress", &progress, sizeof(progress));
    return digest.Text();
  }
};

struct CameraOutputs {
  std::vector<CompactStatusRecord> status;
  std::vector<BwcEventRecord> events;
  std::vector<AlarmRecord> alarms;
  int32_t progress = 0;

  std::string Text(bool result) const {
    Digest digest;
    digest.Result(result).Add("status", status).Add("events", events).Add("alarms", alarms);
    return digest.Add("progress", &progress, sizeof(progress)).Text();
  }
};

// Calls that take this pointer all get the same address, so it must stay const for concurrent
// calls.
const uint8_t kRun = 0;

}  // namespace

std::string DigestOf(const std::vector<uint8_t>& bytes) {
  return Digest().Add("bytes", bytes).Text();
}

std::string ReadStatusFile(const std::string& path) {
  StatusOutputs o;
  const bool result = ConvertJsonFileToBBkStruct(path, &o.status, &o.progress, &kRun, &o.info,
                                                 &o.alarms, &o.obd, &o.transit, &o.car);
  return o.Text(result);
}

// Also collects people, unlike the other status readers. The ranges pointer is handed on as it is,
// null included.
std::string ReadStatusFileEx(const std::string& path, const std::vector<TimeRange>* ranges) {
  StatusOutputs o;
  const bool result =
      ConvertJsonFileToBBkStructEx(path.c_str(), &o.status, &o.progress, &o.people, &kRun, ranges,
                                   &o.info, &o.alarms, &o.obd, &o.transit, &o.car);
  return o.Text(result);
}

std::string ReadStatusImage(const std::vector<uint8_t>& image) {
  StatusOutputs o;
  // The size is narrowed to int32_t, so an image must stay below 2 GiB.
  const bool result = ConvertJsonFileBuffToBBkStruct(
      image.data(), static_cast<int32_t>(image.size()), &o.status, &o.progress, &kRun, &o.info,
      &o.alarms, &o.obd, &o.transit, &o.car);
  return o.Text(result);
}

std::string ReadStatusStream(const std::vector<uint8_t>& stream) {
  StatusOutputs o;
  const bool result = ConvertJsonBuffToBBkStruct(stream.data(), static_cast<int32_t>(stream.size()),
                                                 &o.status, &o.progress, &kRun, &o.info, &o.alarms,
                                                 &o.obd, &o.transit, &o.car);
  return o.Text(result);
}

std::string ReadCameraFile(const std::string& path, const std::vector<TimeRange>* ranges) {
  CameraOutputs o;
  const bool result = ConvertJsonFileToBwcStruct(path.c_str(), &o.status, &o.events, &o.alarms,
                                                 "CAM07", &o.progress, &kRun, ranges);
  return o.Text(result);
}

std::string ReadCameraImage(const std::vector<uint8_t>& image,
                            const std::vector<TimeRange>* ranges) {
  CameraOutputs o;
  const bool result =
      ConvertJsonFileBuffToBwcStruct(image.data(), static_cast<int32_t>(image.size()), &o.status,
                                     &o.events, &o.alarms, "CAM07", &o.progress, &kRun, ranges);
  return o.Text(result);
}

// No camera id is passed here, unlike the file and image readers, but the digest layout is the
// same.
std::string ReadCameraStream(const std::vector<uint8_t>& stream,
                             const std::vector<TimeRange>* ranges) {
  CameraOutputs o;
  const bool result =
      ConvertJsonBuffToBwcStruct(stream.data(), static_cast<int32_t>(stream.size()), &o.status,
                                 &o.events, &o.alarms, &o.progress, &kRun, ranges);
  return o.Text(result);
}

std::string ReadAllCameras(const std::vector<uint8_t>& image) {
  constexpr int kCameras = 20;
  std::vector<std::vector<CompactStatusRecord>> status(kCameras);
  std::vector<std::vector<BwcEventRecord>> events(kCameras);
  std::vector<std::vector<AlarmRecord>> alarms(kCameras);
  // Each slot is 32 zeroed bytes and is later hashed in full, so bytes after an id's terminator
  // count too.
  std::vector<std::vector<char>> id_slots(kCameras, std::vector<char>(32, '\0'));
  std::vector<char*> ids;
  // The pointers stay valid because id_slots is not resized after this loop.
  for (std::vector<char>& slot : id_slots) ids.push_back(slot.data());
  int32_t progress = 0;
  // The call receives bare arrays and no element count, so all four must hold kCameras entries.
  const bool result = ConvertJsonFileBuffToALLBwc(image.data(), static_cast<int32_t>(image.size()),
                                                  status.data(), events.data(), alarms.data(),
                                                  ids.data(), &progress, &kRun, nullptr);
  Digest digest;
  digest.Result(result);
  for (int i = 0; i < kCameras; ++i) {
    digest.Add("status", status[i]).Add("events", events[i]).Add("alarms", alarms[i]);
    digest.Add("id", id_slots[i].data(), id_slots[i].size());
  }
  return digest.Text();
}

std::string ReadPersonnelJson(const std::string& json) {
  std::vector<PinfoRecord> people;
  // The converter wants the address of a vector pointer, so this local has to exist until the call
  // returns.
  std::vector<PinfoRecord>* out = &people;
  const bool result =
      ConvertJsonBuffToBlackBoxStruct(json.c_str(), static_cast<int32_t>(json.size()), &out, 1);
  return Digest().Result(result).Add("people", people).Text();
}

std::string QueryPosition(const std::string& path, const char* camera_id, const char* start,
                          const char* end) {
  BbkInfo info;
  // Without this, bytes the query leaves unwritten would be random and change the hash between
  // runs.
  std::memset(&info, 0, sizeof(info));
  const int32_t result = getBBKinfo(path.c_str(), camera_id, start, end, &info);
  return Digest().Result(result).Add("info", &info, sizeof(info)).Text();
}

std::string QueryPersonnel(const std::string& path) {
  std::vector<PinfoRecord> people;
  const int32_t result = getSVBBKinfo(path.c_str(), &people);
  return Digest().Result(result).Add("people", people).Text();
}

std::string QueryEvents(const std::string& path, const char* camera_id) {
  std::vector<BwcEventRecord> events;
  const int32_t result = getBwcEventList(path.c_str(), camera_id, &events);
  return Digest().Result(result).Add("events", events).Text();
}

std::string QueryCameraIds(const std::string& path) {
  // Raw zeroed storage the size of two lists. All of it is hashed, so a write beyond the first
  // list also changes the digest.
  std::vector<uint8_t> list(sizeof(BwcIdList) * 2, 0);
  const int32_t result =
      getJsonFileBWCinfo(path.c_str(), reinterpret_cast<BwcIdList*>(list.data()));
  return Digest().Result(result).Add("list", list).Text();
}

std::string QueryCameraIdsOfImage(const std::vector<uint8_t>& image) {
  std::vector<uint8_t> list(sizeof(BwcIdList) * 2, 0);
  const int32_t result = getJsonFileBuffBWCinfo(image.data(), static_cast<int32_t>(image.size()),
                                                reinterpret_cast<BwcIdList*>(list.data()));
  return Digest().Result(result).Add("list", list).Text();
}

namespace {

struct Walk {
  std::string times;
  int items = 0;
};

// Callback for ForEach; user carries the address of the caller's Walk. Values are appended without
// separators, in visiting order, and doubles get six decimals, so 1.5 becomes "1.500000".
void VisitItem(CBson* item, uintptr_t user) {
  Walk* walk = reinterpret_cast<Walk*>(user);
  ++walk->items;
  walk->times += item->GetString("gpstime");
  walk->times += std::to_string(item->GetDouble("gps.0"));
}

}  // namespace

std::string WalkWithAccessor(const std::vector<uint8_t>& stream) {
  std::unique_ptr<CBson> accessor(CreateBson());
  // This fixed text cannot be mistaken for a digest, which always ends in the hash digits.
  if (accessor == nullptr || !accessor->LoadBuffer(stream.data(), 0)) return "not loaded";
  Walk walk;
  const bool result =
      accessor->ForEach("bson", &VisitItem, reinterpret_cast<uintptr_t>(&walk), &kRun);
  std::string display;
  accessor->ToString(&display);
  // Three "result=" entries appear: the ForEach outcome, the number of callbacks and the
  // accessor's own count, so a mismatch between the last two can be read from the text.
  return Digest()
      .Result(result)
      .Add("times", walk.times.data(), walk.times.size())
      .Add("display", display.data(), display.size())
      .Result(walk.items)
      .Result(accessor->GetCount("bson"))
      .Text();
}

// Records are hashed in the order the merge returns them, so the same records in another order
// give a different digest.
std::string MergeFiles(const std::vector<std::string>& paths, const std::string& terid) {
  std::vector<StatusRecord> records;
  std::vector<PinfoRecord> people;
  std::vector<TimeRange> ranges;
  std::vector<AlarmRecord> alarms;
  std::vector<ObdRecord> obd;
  const int32_t result =
      MergeJsonFileExBBkStruct(&paths, &terid, &records, &people, &ranges, 0, &alarms, &obd);
  return Digest().Result(result).Add("records", records).Add("alarms", alarms).Text();
}

}  // namespace bbkconv_test
