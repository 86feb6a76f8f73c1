// Small files of each kind the writers make, on the sample day of
// record_samples.h, for the tests that write them again and again against a
// failing disk or a locked directory.
#ifndef BBKCONV_TESTS_WRITING_SMALL_FILES_H_
#define BBKCONV_TESTS_WRITING_SMALL_FILES_H_

#include <bbkconv/bbkconv.h>

#include <cstddef>
#include <string>
#include <vector>

namespace bbkconv_test {

// count status samples a second apart from 07:08:00, 3 km/h faster each.
std::vector<StatusRecord> StatusRun(size_t count);
// count camera samples a second apart from 07:08:00.
std::vector<CompactStatusRecord> CompactRun(size_t count);
// P7 logging in at 09:00:00.
PinfoRecord Login();
// The header of terminal "T-9" and camera bwc_id ("" for none).
HeaderInfo TerminalInfo(const char* bwc_id);

// Each writer writes a file of `records` samples at path, or adds its
// streams to the file there, and gives the writer's result.
// ConvertBBKStructToBsonFile with the status samples alone.
bool WriteStatusFile(const std::string& path, size_t records);
// ConvertBBKStructToBsonFile_Ex with status samples, an alarm, and the
// login when with_people.
bool WriteBusFile(const std::string& path, size_t records, bool with_people);
// ConvertBBKStructToBsonFile_BWC with status samples, the login and a
// camera event.
bool WriteBusWithCameraFile(const std::string& path, size_t records);
// ConvertBWCStructToBsonFile with camera samples and an event, in a stream
// of bwc_id.
bool WriteCameraFile(const std::string& path, const char* bwc_id, size_t records);

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_WRITING_SMALL_FILES_H_
