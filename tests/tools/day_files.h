// Small day files of every record family, written by the library's own
// writers, for the tool's tests.
#ifndef BBKCONV_TESTS_TOOLS_DAY_FILES_H_
#define BBKCONV_TESTS_TOOLS_DAY_FILES_H_

#include <bbkconv/bbkconv.h>

#include <string>
#include <vector>

namespace bbkconv_test {

// The recorder id of every day file.
constexpr char kRecorderId[] = "UNIT0001";
// The camera id of the camera file.
constexpr char kCameraId[] = "CAM01";

// Twelve samples from 10:00:00 on 2026-12-22, one a second, at latitude
// 22.5 + i / 10000 and longitude 114 + i / 10000, 36 km/h heading 90;
// samples 5 and 6 have no fix, so the valid fixes form two segments of five.
std::vector<StatusRecord> StatusDay();
// The same track as camera samples, all with a fix.
std::vector<CompactStatusRecord> CameraDay();

// A version 1.0.2 file of StatusDay() (the status writer with header texts).
std::string WriteStatusFile(const std::string& path);
// A version 1.0.0 file of StatusDay() (the status writer without them).
std::string WritePlainFile(const std::string& path);
// StatusDay() with two people records in an SV stream (extended writer).
std::string WritePeopleFile(const std::string& path);
// StatusDay() with one alarm, one camera event, two OBD and one transit-bus
// record (full writer).
std::string WriteFullFile(const std::string& path);
// CameraDay() with one alarm and one event in a stream of camera kCameraId.
std::string WriteCameraFile(const std::string& path);

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_TOOLS_DAY_FILES_H_
