/*
 * Turns a plan of a few numbers into ready test input: RecorderDay makes the records, the
 * library's writers put them into three files, and those files are read back, cut to their first
 * stream member and decompressed.
 */
#include "tests/memory/recorder_span.h"

#include <stdexcept>

#include "tests/test_util.h"

namespace bbkconv_test {
namespace {

constexpr size_t kPeoplePerSecond = 4;

RecorderDay::Plan SpanPlan(size_t seconds) {
  RecorderDay::Plan plan;
  plan.seconds = seconds;
  plan.sample_every = 1;
  plan.first_sample = 0;
  plan.bus_every = 60;
  // A rate per second scaled to a day and to an hour, 345600 and 14400, whatever length of span is
  // asked for.
  plan.people_per_day = kPeoplePerSecond * 24 * 3600;
  plan.people_per_duty = kPeoplePerSecond * 3600;
  return plan;
}

void Check(bool written, const std::string& path) {
  if (!written) throw std::runtime_error("the library did not write " + path);
}

}  // namespace

RecorderSpan RecorderSpan::Make(size_t seconds, const std::string& dir) {
  RecorderSpan span;
  span.day = RecorderDay::Make(SpanPlan(seconds));
  span.status_path = dir + "/status.bbk";
  span.full_path = dir + "/full.bbk";
  span.camera_path = dir + "/camera.bbk";
  // All three writes are checked before anything is read back, so a refused write ends in an
  // exception that names its path.
  Check(span.day.WriteStatus(span.status_path), span.status_path);
  Check(span.day.WriteFull(span.full_path), span.full_path);
  Check(span.day.WriteCamera(span.camera_path), span.camera_path);
  span.status_image = ReadFileBytes(span.status_path);
  span.camera_image = ReadFileBytes(span.camera_path);
  span.status_member = FirstStreamMember(span.status_image);
  span.status_document = Gunzip(span.status_member);
  span.camera_document = Gunzip(FirstStreamMember(span.camera_image));
  span.full_file_size = ReadFileBytes(span.full_path).size();
  return span;
}

}  // namespace bbkconv_test
