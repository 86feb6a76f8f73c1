/*
 * Builds small, repeatable inputs and passes them to the library's export functions, one for each
 * kind of file. The inputs depend only on the arguments, so equal calls hand over equal records
 * and tests can compare the resulting files byte for byte. A different record count changes the
 * content.
 */
#include "tests/writing/small_files.h"

#include <cstring>

#include "tests/test_util.h"
#include "tests/writing/record_samples.h"

namespace bbkconv_test {

// The index is also the seconds field, with no carry into minutes, so count should be at most 60.
// Three samples have speeds 0, 3 and 6.
std::vector<StatusRecord> StatusRun(size_t count) {
  std::vector<StatusRecord> records(count);
  for (size_t i = 0; i < count; ++i) {
    std::memset(&records[i], 0, sizeof(records[i]));
    records[i].time = MakeTime(2016, 3, 5, 7, 8, static_cast<uint16_t>(i));
    records[i].speed = static_cast<uint16_t>(i * 3);
  }
  return records;
}

// Voltages rise by one from 3.5, so each sample differs from its neighbours.
std::vector<CompactStatusRecord> CompactRun(size_t count) {
  std::vector<CompactStatusRecord> records;
  for (size_t i = 0; i < count; ++i) {
    records.push_back(CompactSample(static_cast<uint16_t>(i), 3.5f + static_cast<float>(i)));
  }
  return records;
}

PinfoRecord Login() {
  PinfoRecord r;
  std::memset(&r, 0, sizeof(r));
  std::strcpy(r.pid, "P7");
  r.kind = 1;
  r.at = -1;
  r.time = MakeTime(2016, 3, 5, 9, 0, 0);
  return r;
}

// bwc_id is copied with strcpy: it must not be null and must fit bwcId with its terminator.
HeaderInfo TerminalInfo(const char* bwc_id) {
  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  std::strcpy(info.terminalId, "T-9");
  std::strcpy(info.bwcId, bwc_id);
  return info;
}

bool WriteStatusFile(const std::string& path, size_t records) {
  const HeaderInfo info = TerminalInfo("");
  const std::vector<StatusRecord> status = StatusRun(records);
  return ConvertBBKStructToBsonFile(nullptr, nullptr, &status, path.c_str(), &info);
}

// Without people the call still gets a pointer to an empty vector, not null.
bool WriteBusFile(const std::string& path, size_t records, bool with_people) {
  const HeaderInfo info = TerminalInfo("");
  const std::vector<StatusRecord> status = StatusRun(records);
  const std::vector<PinfoRecord> people =
      with_people ? std::vector<PinfoRecord>{Login()} : std::vector<PinfoRecord>{};
  const std::vector<AlarmRecord> alarms{Alarm(4)};
  return ConvertBBKStructToBsonFile_Ex(&info, nullptr, &status, path.c_str(), &people, &alarms,
                                       nullptr, nullptr);
}

bool WriteBusWithCameraFile(const std::string& path, size_t records) {
  const HeaderInfo info = TerminalInfo("");
  const std::vector<StatusRecord> status = StatusRun(records);
  const std::vector<PinfoRecord> people{Login()};
  const std::vector<BwcEventRecord> events{EventAt(MakeTime(2016, 3, 5, 7, 8, 1), 2)};
  const std::vector<ObdRecord> obd;
  return ConvertBBKStructToBsonFile_BWC(&info, nullptr, &status, path.c_str(), &people, &events,
                                        nullptr, &obd, nullptr, nullptr);
}

// The event is at 07:08:01, the time of the second sample. With records of 1 it falls after the
// only sample.
bool WriteCameraFile(const std::string& path, const char* bwc_id, size_t records) {
  const HeaderInfo info = TerminalInfo(bwc_id);
  const std::vector<CompactStatusRecord> status = CompactRun(records);
  const std::vector<BwcEventRecord> events{EventAt(MakeTime(2016, 3, 5, 7, 8, 1), 1)};
  return ConvertBWCStructToBsonFile(&info, nullptr, &status, path.c_str(), &events, nullptr);
}

}  // namespace bbkconv_test
