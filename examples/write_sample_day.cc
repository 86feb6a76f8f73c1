// A small host program: writes one day of status samples (one a second) of a
// vehicle driving loops around a city block, shows what the file holds, and
// reads it back.
//
//   write_sample_day [OUTPUT]     (default: sample_day.bbk)
#include <bbkconv/bbkconv.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Computes a sample from the second alone, so the same second gives the same record on every run.
StatusRecord SampleAt(int second_of_day) {
  StatusRecord r;
  // Clearing the record keeps every field not assigned below at zero, among them alarmBits and the
  // inputLevel entries that are only set in some seconds.
  std::memset(&r, 0, sizeof(r));
  r.time.wYear = 2026;
  r.time.wMonth = 12;
  r.time.wDay = 22;
  r.time.wHour = static_cast<uint16_t>(second_of_day / 3600);
  r.time.wMinute = static_cast<uint16_t>(second_of_day / 60 % 60);
  r.time.wSecond = static_cast<uint16_t>(second_of_day % 60);
  // An angle in radians. A full loop takes 2 pi / 0.001, about 6283 seconds, so the day holds
  // nearly 14 loops.
  const double angle = second_of_day * 0.001;
  r.gpsValid = 1;
  r.gps0 = 114.0579 + 0.01 * std::cos(angle);  // longitude
  r.gps1 = 22.5431 + 0.01 * std::sin(angle);   // latitude
  // 57.29578 turns radians into degrees. Second 3600 gives 3.6 rad, 206.3 + 90 = 296.3, stored as
  // 296. The angle is never negative, so the remainder stays within 0 to 359.
  r.direction = static_cast<uint16_t>(static_cast<int>(angle * 57.29578 + 90) % 360);
  // Swings between 20 and 60 about every 628 seconds, and the cast drops the fraction. The test
  // for more than 58 further down therefore needs at least 59, a sine of 0.95 or more.
  r.speed = static_cast<uint16_t>(40 + 20 * std::sin(second_of_day * 0.01));
  r.voltageValid = 1;
  r.voltage = 12.6f;
  r.tempInValid = 1;
  r.tempIn = 24.5f;
  r.gsensorValid = 1;
  r.gz = 1.0f;
  r.inputsValid = 1;
  for (int i = 0; i < 9; ++i) {
    std::snprintf(r.inputNames[i], sizeof(r.inputNames[i]), "IN%d", i + 1);
    // All nine inputs get alarm level 1 while their own level stays at the cleared 0; only input 1
    // is ever raised to it.
    r.inputAlarmLevel[i] = 1;
  }
  if (second_of_day % 3600 < 5) r.inputLevel[0] = 1;  // input 1 in alarm briefly each hour
  if (r.speed > 58) r.alarmBits |= 1u << 2;           // "speedhigh"
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : "sample_day.bbk";
  std::vector<StatusRecord> day;
  // Makes room for the whole day at once, so that the vector does not reallocate and copy while it
  // grows.
  day.reserve(86400);
  for (int s = 0; s < 86400; ++s) day.push_back(SampleAt(s));

  HeaderInfo info;
  std::memset(&info, 0, sizeof(info));
  std::strcpy(info.terminalId, "DEMO0001");
  std::strcpy(info.cmp, "demo-fleet");
  for (int i = 0; i < 9; ++i) std::snprintf(info.inputNames[i], 16, "IN%d", i + 1);

  // No terid is passed because info is given, and the writer takes its header texts from that.
  if (!ConvertBBKStructToBsonFile(nullptr, "2026-12-22 00:00:00", &day, path.c_str(), &info)) {
    std::fprintf(stderr, "writing %s failed\n", path.c_str());
    return 1;
  }

  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The header is the text up to the first NUL byte. If there is none, find returns npos and the
  // whole content is taken.
  const std::string header = bytes.substr(0, bytes.find('\0'));
  std::printf("wrote %zu status records to %s\n", day.size(), path.c_str());
  std::printf("file size: %zu bytes (%.1f bytes per record)\n", bytes.size(),
              static_cast<double>(bytes.size()) / day.size());
  std::printf("header: %s", header.c_str());

  std::vector<StatusRecord> read;
  std::vector<PinfoRecord> people;
  std::vector<AlarmRecord> alarms;
  HeaderInfo read_info;
  int32_t progress = 0;
  // The outputs this program does not use are passed as nullptr.
  if (!ConvertJsonFileToBBkStructEx(path.c_str(), &read, &progress, &people, nullptr, nullptr,
                                    &read_info, &alarms, nullptr, nullptr, nullptr)) {
    std::fprintf(stderr, "reading %s back failed\n", path.c_str());
    return 1;
  }
  std::printf("read back: %zu status records (%d%%), %zu alarm records, %zu personnel records\n",
              read.size(), progress, alarms.size(), people.size());
  // front() and back() are undefined on an empty vector, so a file that yields no samples skips
  // this line.
  if (!read.empty()) {
    const SYSTEMTIME& first = read.front().time;
    const SYSTEMTIME& last = read.back().time;
    std::printf("first sample %04d-%02d-%02d %02d:%02d:%02d, last sample %02d:%02d:%02d\n",
                first.wYear, first.wMonth, first.wDay, first.wHour, first.wMinute, first.wSecond,
                last.wHour, last.wMinute, last.wSecond);
  }
  std::printf("terminal: %s\n", read_info.terminalId);
  return 0;
}
