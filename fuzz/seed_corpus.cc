// Writes the fuzzers' seed corpora from files the library's own writers
// make: every writer family, every format version they write, each file
// also re-stored in every storage type (base64 forms included), the
// decoded streams, and the JSON text of headers and stream documents; then
// the regression documents, bare, as JSON text and as the stream of a file.
//
//   seed_corpus OUTPUT_DIR   makes OUTPUT_DIR/{file,stream,json}/
#include <bson/bson.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bbkconv/bbkconv.h"
#include "container/file_format.h"
#include "fuzz/file_image.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/regression_seeds.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Each decoded document is stored again once in every one of these types, so a new entry here adds
// one file seed per written file.
constexpr int32_t kStorageTypes[] = {bbkconv::kStorageRaw,           bbkconv::kStorageRawWithNul,
                                     bbkconv::kStorageGzip,          bbkconv::kStorageBase64Gzip,
                                     bbkconv::kStorageRawBson,       bbkconv::kStorageGzipBson,
                                     bbkconv::kStorageBase64GzipBson};
// Decoding is capped at 4 MiB (1 << 22 bytes) per stream; a writer's stream that does not decode
// within it ends the run with an error.
constexpr size_t kLargestSeedDocument = 1 << 22;

// The day is fixed, so that repeated runs make the same records; wDayOfWeek and the milliseconds
// stay zero.
SYSTEMTIME Time(uint16_t hour, uint16_t minute, uint16_t second) {
  SYSTEMTIME t{};
  t.wYear = 2026;
  t.wMonth = 12;
  t.wDay = 22;
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  return t;
}

// The slot's size is deduced from the array, so a pointer does not compile here. Text that is too
// long is cut to N - 1 characters and the slot still ends in a NUL.
template <size_t N>
void Text(char (&slot)[N], const char* text) {
  std::snprintf(slot, N, "%s", text);
}

// Only the camera id varies between callers, which lets two headers stand for two cameras of the
// same terminal. Fields not set here stay zero.
HeaderInfo Info(const char* camera) {
  HeaderInfo info{};
  Text(info.terminalId, "TER-0042");
  Text(info.cmp, "fleet");
  Text(info.lce, "plate 7");
  Text(info.dbv, "db 3.1");
  Text(info.dmcu, "mcu 2.0");
  // Fills the nine names "in1" to "in9", each within a slot of 16 bytes.
  for (int i = 0; i < 9; ++i) std::snprintf(info.inputNames[i], 16, "in%d", i + 1);
  Text(info.bwcId, camera);
  return info;
}

// Three records one second apart with every valid flag set here at 1, so that the writers have a
// value for each optional group.
std::vector<StatusRecord> StatusRecords() {
  std::vector<StatusRecord> records;
  for (uint16_t i = 0; i < 3; ++i) {
    StatusRecord r;
    // Clears the padding and the fields not assigned below, which would otherwise hold stack
    // contents and could differ from run to run.
    std::memset(&r, 0, sizeof(r));
    r.time = Time(8, 30, i);
    r.gpsValid = 1;
    r.gps0 = 114.05 + i;
    r.gps1 = 22.54;
    r.direction = 90;
    r.speed = 42;
    // The units alternate 0, 1, 0 over the three records, so both values occur in one stream.
    r.speedUnit = i % 2;
    r.voltageValid = 1;
    r.voltage = 12.5f;
    r.tempUnit = i % 2;
    r.tempInValid = 1;
    r.tempIn = 31.5f;
    r.tempOutValid = 1;
    r.tempOut = -4.0f;
    r.gsensorValid = 1;
    r.gx = 0.1f;
    r.gy = -0.2f;
    r.gz = 0.98f;
    for (int k = 0; k < 9; ++k) {
      std::snprintf(r.inputNames[k], 16, "door%d", k);
      r.inputLevel[k] = static_cast<uint8_t>(k % 2);
      r.inputAlarmLevel[k] = 1;
    }
    r.inputsValid = 1;
    // Each record has one alarm bit fewer: 0x1FFF, 0x0FFF, 0x07FF, which is 13, 12 and 11 low bits
    // set.
    r.alarmBits = 0x1FFF >> i;
    r.canValid = 1;
    r.canUnitSpeed = 1;
    r.canSpeed = 60;
    r.canOdometerShort = 12;
    r.canTachoLink = 1;
    // Sets the top bit above the number 123456, giving 0x8001E240, so a reader meets a value that
    // is negative as a signed 32-bit integer.
    r.canOdometer = 0x80000000u | 123456u;
    r.canBrake = 1;
    r.canHeadlight = 1;
    r.canSignalLeft = 1;
    r.canSignalRight = 0;
    r.canKey = 0x83;
    r.cspeed = 55;
    r.cspeedType = 1;
    r.cspeedValid = 1;
    records.push_back(r);
  }
  return records;
}

// The minute keeps the records of two cameras apart in time when both go into one file: minute 0
// gives 09:00:00 to 09:00:02, minute 1 gives 09:01:00 to 09:01:02.
std::vector<CompactStatusRecord> CompactRecords(uint16_t minute) {
  std::vector<CompactStatusRecord> records;
  for (uint16_t i = 0; i < 3; ++i) {
    CompactStatusRecord r;
    std::memset(&r, 0, sizeof(r));
    r.time = Time(9, minute, i);
    r.gpsValid = 1;
    r.gps0 = 114.1;
    r.gps1 = 22.6;
    r.speed = 5;
    r.voltageValid = 1;
    r.voltage = 3.9f;
    r.gsensorValid = 1;
    r.gz = 1.0f;
    r.cspeed = 7;
    r.cspeedValid = 1;
    records.push_back(r);
  }
  return records;
}

std::vector<AlarmRecord> Alarms() {
  std::vector<AlarmRecord> alarms(2);
  for (size_t i = 0; i < alarms.size(); ++i) {
    AlarmRecord& a = alarms[i];
    std::memset(&a, 0, sizeof(a));
    a.from = Time(8, 30, 0);
    a.to = Time(8, 31, 0);
    a.type = static_cast<uint16_t>(3 + i);
    a.bj = 1;
    a.ch = 2;
    a.step = 1;
    // The first alarm gets 0 and the second 1, so both ways of naming the text's encoding occur;
    // the texts are plain ASCII and read the same in either.
    a.utf8 = static_cast<uint8_t>(i);
    Text(a.ainfo, i == 0 ? "over speed" : "door open");
  }
  return alarms;
}

std::vector<BwcEventRecord> Events() {
  std::vector<BwcEventRecord> events(2);
  for (size_t i = 0; i < events.size(); ++i) {
    BwcEventRecord& e = events[i];
    std::memset(&e, 0, sizeof(e));
    e.time = Time(8, 30, static_cast<uint16_t>(i));
    e.race = 1;
    e.mtype = 2;
    e.stype = 3;
    // The largest 32-bit value, which a signed reading would turn into -1.
    e.ctype = 0xFFFFFFFFu;
    Text(e.pid, "P-100");
    Text(e.bwcs, "B-1");
    Text(e.mdvrs, "M-1");
    Text(e.vehicle, "V-9");
    Text(e.did, "D-7");
    Text(e.ekey, "event key");
    Text(e.kinfo, "key information");
  }
  return events;
}

// The first two entries share a pid and the third has its own; only the middle one has a cid and a
// different pt, at and cat. The lists thus hold repeated and single ids, and empty and filled
// texts.
std::vector<PinfoRecord> People() {
  std::vector<PinfoRecord> people(3);
  for (size_t i = 0; i < people.size(); ++i) {
    PinfoRecord& p = people[i];
    std::memset(&p, 0, sizeof(p));
    Text(p.pid, i == 2 ? "P-200" : "P-100");
    Text(p.cid, i == 1 ? "C-55" : "");
    p.mk = static_cast<int8_t>(i);
    p.pt = static_cast<int8_t>(i == 1 ? 4 : 0);
    p.at = static_cast<int8_t>(i == 1 ? 1 : -1);
    p.kind = static_cast<int8_t>(1 + i % 2);
    p.time = Time(8, static_cast<uint16_t>(30 + i), 0);
    p.cat = static_cast<uint8_t>(i == 1 ? 0 : 255);
    p.ra = 7;
    p.esec = 30;
  }
  return people;
}

std::vector<ObdRecord> Obd() {
  ObdRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = Time(8, 30, 1);
  r.Engline_rpm = 2100;
  r.Speed = 61;
  r.Intake_temperature = 35.5;
  r.Coolant_temperature = 88.0;
  r.Hand_break_stat = 1;
  return {r};
}

std::vector<TransitBusRecord> Transit() {
  TransitBusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = Time(8, 30, 2);
  r.vehicleSpeed = 40.5;
  r.engineSpeed = 1500;
  // Needs more than 32 bits, so the field is exercised as a true 64-bit number.
  r.odoMeter = 1234567890123LL;
  r.hydraulicLevelLow = 0.5;
  r.stopRequest = 1;
  return {r};
}

std::vector<CarBusRecord> Car() {
  CarBusRecord r;
  std::memset(&r, 0, sizeof(r));
  r.time = Time(8, 30, 2);
  r.gearPosition = 3;
  r.speed = 50;
  r.rpm = 1800;
  return {r};
}

// Binary mode keeps every byte as stored. A file that cannot be opened gives an empty result, not
// an error.
Bytes ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteSeed(const fs::path& dir, const std::string& name, const Bytes& bytes) {
  std::ofstream out(dir / name, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// Every file the writers make, one per family and version.
std::vector<std::pair<std::string, fs::path>> WriteFiles(const fs::path& work) {
  // The record lists are built once and shared by all the calls below; what differs is the writer,
  // the header and which lists are passed.
  const std::vector<StatusRecord> status = StatusRecords();
  const std::vector<AlarmRecord> alarms = Alarms();
  const std::vector<BwcEventRecord> events = Events();
  const std::vector<ObdRecord> obd = Obd();
  const std::vector<TransitBusRecord> transit = Transit();
  const std::vector<CarBusRecord> car = Car();
  const std::vector<PinfoRecord> people = People();
  const std::vector<PinfoRecord> nobody;
  const HeaderInfo info = Info("CAM-0001");
  const char* date = "2026-12-22 08:30:00";
  std::vector<std::pair<std::string, fs::path>> files;
  // Lists the file under its name and returns where to write it. The returned string lives until
  // the end of the call it is used in, so c_str() is valid there. Each use adds an entry, so a
  // file written twice must keep its path in a variable.
  auto path = [&](const std::string& name) {
    files.emplace_back(name, work / name);
    return (work / name).string();
  };
  ConvertBBKStructToBsonFile("TER-0042", date, &status, path("status_100").c_str(), nullptr);
  ConvertBBKStructToBsonFile("TER-0042", date, &status, path("status_102").c_str(), &info);
  // people is const and needed again later, so these two writers work on a copy, which is renewed
  // before the second one.
  std::vector<PinfoRecord> filled = people;
  ConvertBBKStructToBsonFileEx("TER-0042", date, &status, path("extended_101").c_str(), &filled);
  filled = people;
  ConvertBBKStructToBsonFileEx1(&info, date, status.data(), static_cast<int32_t>(status.size()),
                                filled.data(), static_cast<int32_t>(filled.size()),
                                path("extended_102").c_str());
  ConvertBBKStructToBsonFileEx2(&info, date, status.data(), static_cast<uint32_t>(status.size()),
                                people.data(), static_cast<int32_t>(people.size()),
                                path("extended_alarms_102").c_str(),
                                static_cast<int32_t>(alarms.size()), alarms.data());
  // In each of the next two pairs of calls, the file named 110 gets an empty people list and the
  // one named 102 a filled one. Alarms, transit and car lists are each passed once and null once
  // per pair, so both cases are written.
  ConvertBBKStructToBsonFile_BWC(&info, date, &status, path("full_camera_110").c_str(), &nobody,
                                 &events, nullptr, &obd, nullptr, &car);
  ConvertBBKStructToBsonFile_BWC(&info, date, &status, path("full_camera_102").c_str(), &people,
                                 &events, &alarms, &obd, &transit, nullptr);
  ConvertBBKStructToBsonFile_Ex(&info, date, &status, path("full_110").c_str(), &nobody, &alarms,
                                &transit, nullptr);
  ConvertBBKStructToBsonFile_Ex(&info, date, &status, path("full_102").c_str(), &people, nullptr,
                                nullptr, &car);
  const std::vector<CompactStatusRecord> first = CompactRecords(0);
  const std::vector<CompactStatusRecord> second = CompactRecords(1);
  // Both cameras write to this one path, so the second call meets the file the first has left.
  const std::string cameras = path("cameras_110");
  ConvertBWCStructToBsonFile(&info, date, &first, cameras.c_str(), &events, &alarms);
  const HeaderInfo other = Info("CAM-0002");
  ConvertBWCStructToBsonFile(&other, date, &second, cameras.c_str(), &events, nullptr);
  // Without status records the events and alarms are all the writer has to store.
  const std::vector<CompactStatusRecord> none;
  ConvertBWCStructToBsonFile(&info, date, &none, path("camera_events_only_110").c_str(), &events,
                             &alarms);
  // A bus file that a camera's stream was merged into.
  const std::string mixed = path("bus_and_camera_102");
  ConvertBBKStructToBsonFile_Ex(&info, date, &status, mixed.c_str(), &people, &alarms, &transit,
                                &car);
  // Has to follow the bus writer, since it is the existing file that the camera's data joins.
  ConvertBWCStructToBsonFile(&info, date, &first, mixed.c_str(), &events, &alarms);
  return files;
}

// Changes only the declared type: the image's own field and either the single header value or,
// with a directory, that of every flow entry. The stored bytes are untouched, so the caller must
// encode them anew in the same type.
void SetStorageType(bbkconv_fuzz::FileImage* image, int32_t ziptype) {
  image->ziptype = ziptype;
  if (!image->has_directory) {
    image->header["ziptype"] = ziptype;
    return;
  }
  for (Json::Value& entry : image->header["flow"]) entry["ziptype"] = ziptype;
}

// Gives the document as relaxed extended JSON, or an empty text if libbson cannot read or convert
// it; the caller then writes an empty seed.
std::string DocumentJson(const Bytes& document) {
  bson_t bson;
  // Five bytes is the smallest BSON document: a four-byte length and the closing zero. The bson_t
  // only points into document, so it needs no destroy but must not outlive it.
  if (document.size() < 5 || !bson_init_static(&bson, document.data(), document.size())) return "";
  char* json = bson_as_relaxed_extended_json(&bson, nullptr);
  if (json == nullptr) return "";
  std::string text(json);
  // libbson allocated the text, so it is released with bson_free once it has been copied.
  bson_free(json);
  return text;
}

Bytes AsBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Appends the low bytes of value, highest first: 3600 in four bytes becomes 00 00 0E 10.
void PutBigEndian(uint64_t value, int bytes, Bytes* out) {
  for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
    out->push_back(static_cast<uint8_t>(value >> shift));
  }
}

// A version 2 zone file: standard and daylight time, one change a year for
// a few years, then the footer rule; and the rule alone as text.
std::vector<std::pair<std::string, Bytes>> ZoneSeeds() {
  // These fall at 01:00 UTC on the last Sundays of March and October in two successive years, the
  // same moments the rule below gives: 02:00 at UTC+1 in spring and 03:00 at UTC+2 in autumn.
  const int64_t changes[] = {1774746000, 1792890000, 1806195600, 1824944400};
  const std::string rule = "CET-1CEST,M3.5.0,M10.5.0/3";
  Bytes file;
  // A version 2 file repeats its header and data: first with 4-byte times for old readers, then
  // with 8-byte ones. All four changes fit in a signed 32-bit number, so both blocks hold the same
  // list.
  for (const int time_bytes : {4, 8}) {
    const std::string magic = "TZif2";
    file.insert(file.end(), magic.begin(), magic.end());
    // The reserved bytes, which bring the header to 20 bytes before its six counts.
    file.insert(file.end(), 15, 0);
    // In order: UT indicators, standard indicators, leap seconds, changes, types and designation
    // bytes. They must match what follows: 4 changes, 2 types, 9 bytes of names.
    for (const uint64_t count : {0, 0, 0, 4, 2, 9}) PutBigEndian(count, 4, &file);
    for (const int64_t at : changes) PutBigEndian(static_cast<uint64_t>(at), time_bytes, &file);
    // One type index per change: the spring changes switch to type 1, the autumn ones back to type
    // 0.
    for (const uint8_t type : {1, 0, 1, 0}) file.push_back(type);
    // Each type holds its offset in seconds, its daylight flag and where its name starts in the
    // designations: "CET" at 0 and "CEST" at 4, past the first NUL.
    for (const auto& [offset, dst, index] : {std::tuple{3600, 0, 0}, std::tuple{7200, 1, 4}}) {
      PutBigEndian(static_cast<uint64_t>(offset), 4, &file);
      file.push_back(static_cast<uint8_t>(dst));
      file.push_back(static_cast<uint8_t>(index));
    }
    const char designations[] = "CET\0CEST";
    // Nine bytes take in the NUL after "CEST" as well, since each name must be terminated.
    file.insert(file.end(), designations, designations + 9);
  }
  // The footer stands between two newlines after the second block and covers the time after the
  // last change.
  const std::string footer = "\n" + rule + "\n";
  file.insert(file.end(), footer.begin(), footer.end());
  return {{"zone_file", file}, {"zone_rule", AsBytes(rule)}};
}

}  // namespace

// Writes the library's files, splits and re-stores them, then adds the regression and zone seeds.
// Returns 2 for wrong usage and 1 as soon as a seed cannot be made.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  bbkconv_fuzz::DiscardLogs();
  const fs::path out = argv[1];
  // The writers' files go to a directory of their own, apart from the seeds copied out of them.
  const fs::path work = out / "written";
  for (const char* dir : {"file", "stream", "json", "zone", "written"}) {
    fs::create_directories(out / dir);
  }
  int seeds = 0;
  // The first file written carries the regression documents.
  bbkconv_fuzz::FileImage carrier;
  for (const auto& [name, path] : WriteFiles(work)) {
    const Bytes file = ReadFile(path);
    bbkconv_fuzz::FileImage image;
    if (!bbkconv_fuzz::ParseFileImage(file.data(), file.size(), &image)) {
      std::fprintf(stderr, "seed_corpus: the writer's %s does not parse\n", name.c_str());
      return 1;
    }
    // An empty stream list marks the carrier as not chosen yet, so a file without streams would be
    // passed over.
    if (carrier.streams.empty()) carrier = image;
    WriteSeed(out / "file", name, file);
    // The header text runs from the start of the file to its first zero byte, so strlen gives its
    // length.
    WriteSeed(out / "json", name + "_header",
              Bytes(file.begin(), file.begin() + static_cast<long>(std::strlen(
                                                     reinterpret_cast<const char*>(file.data())))));
    std::vector<Bytes> documents;
    for (size_t i = 0; i < image.streams.size(); ++i) {
      Bytes document;
      if (!bbkconv_fuzz::DecodeStored(image.ziptype, image.streams[i].stored, kLargestSeedDocument,
                                      &document)) {
        std::fprintf(stderr, "seed_corpus: stream %zu of %s does not decode\n", i, name.c_str());
        return 1;
      }
      const std::string stem = name + "_stream" + std::to_string(i);
      WriteSeed(out / "stream", stem, document);
      WriteSeed(out / "json", stem, AsBytes(DocumentJson(document)));
      // Kept in stream order, because the loop below pairs documents[i] with stream i.
      documents.push_back(document);
      seeds += 2;
    }
    for (int32_t ziptype : kStorageTypes) {
      // Every type starts from a fresh copy, so no change carries over from the type before.
      bbkconv_fuzz::FileImage stored = image;
      SetStorageType(&stored, ziptype);
      for (size_t i = 0; i < stored.streams.size(); ++i) {
        // The encoding must be the type just declared, while decoded_size counts the document's
        // bytes before encoding, whatever the stored length becomes.
        stored.streams[i].stored = bbkconv_fuzz::EncodeStored(ziptype, documents[i]);
        stored.streams[i].decoded_size = static_cast<int32_t>(documents[i].size());
      }
      WriteSeed(out / "file", name + "_ziptype" + std::to_string(ziptype),
                bbkconv_fuzz::BuildFileImage(&stored));
      ++seeds;
    }
    // Counts the file and its header text. A file with one stream yields 2 + 2 + 7 = 11 seeds:
    // these two, the stream in two forms, and seven storage types.
    seeds += 2;
  }
  for (const bbkconv_fuzz::RegressionSeed& seed : bbkconv_fuzz::RegressionSeeds()) {
    // An empty document means libbson could not build it; stopping here keeps a regression case
    // from silently dropping out of the corpus.
    if (seed.document.empty() || carrier.streams.empty()) {
      std::fprintf(stderr, "seed_corpus: the regression seed %s cannot be made\n",
                   seed.name.c_str());
      return 1;
    }
    const std::string stem = "regression_" + seed.name;
    WriteSeed(out / "stream", stem, seed.document);
    WriteSeed(out / "json", stem, AsBytes(DocumentJson(seed.document)));
    bbkconv_fuzz::FileImage file = carrier;
    // Uses the type the carrier's header already declares, so only the first stream's bytes and
    // size change; the header and other streams stay the carrier's.
    file.streams[0].stored = bbkconv_fuzz::EncodeStored(file.ziptype, seed.document);
    file.streams[0].decoded_size = static_cast<int32_t>(seed.document.size());
    WriteSeed(out / "file", stem, bbkconv_fuzz::BuildFileImage(&file));
    seeds += 3;
  }
  for (const auto& [name, bytes] : ZoneSeeds()) {
    WriteSeed(out / "zone", name, bytes);
    ++seeds;
  }
  // Comes last, as the files in it have been read by now; only the seed directories remain.
  fs::remove_all(work);
  std::printf("seed_corpus: %d seeds in %s\n", seeds, out.string().c_str());
  return 0;
}
