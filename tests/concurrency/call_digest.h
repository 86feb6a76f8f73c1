// Each library call of the concurrency tests, run with fresh host vectors
// and summed up as one text: the result, the record counts and a hash of
// the records' bytes. Two runs of a call agree exactly when the texts do.
#ifndef BBKCONV_TESTS_CONCURRENCY_CALL_DIGEST_H_
#define BBKCONV_TESTS_CONCURRENCY_CALL_DIGEST_H_

#include <bbkconv/bbkconv.h>

#include <cstdint>
#include <string>
#include <vector>

namespace bbkconv_test {

std::string DigestOf(const std::vector<uint8_t>& bytes);

std::string ReadStatusFile(const std::string& path);
std::string ReadStatusFileEx(const std::string& path, const std::vector<TimeRange>* ranges);
std::string ReadStatusImage(const std::vector<uint8_t>& image);
std::string ReadStatusStream(const std::vector<uint8_t>& stream);
std::string ReadCameraFile(const std::string& path, const std::vector<TimeRange>* ranges);
std::string ReadCameraImage(const std::vector<uint8_t>& image,
                            const std::vector<TimeRange>* ranges);
std::string ReadCameraStream(const std::vector<uint8_t>& stream,
                             const std::vector<TimeRange>* ranges);
std::string ReadAllCameras(const std::vector<uint8_t>& image);
std::string ReadPersonnelJson(const std::string& json);
std::string QueryPosition(const std::string& path, const char* camera_id, const char* start,
                          const char* end);
std::string QueryPersonnel(const std::string& path);
std::string QueryEvents(const std::string& path, const char* camera_id);
std::string QueryCameraIds(const std::string& path);
std::string QueryCameraIdsOfImage(const std::vector<uint8_t>& image);
// Walks the "bson" array of a stream document with the CBson accessor.
std::string WalkWithAccessor(const std::vector<uint8_t>& stream);
std::string MergeFiles(const std::vector<std::string>& paths, const std::string& terid);

}  // namespace bbkconv_test

#endif  // BBKCONV_TESTS_CONCURRENCY_CALL_DIGEST_H_
