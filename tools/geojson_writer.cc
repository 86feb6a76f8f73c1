// GeoJSON (RFC 7946): positions are [longitude, latitude]; a LineString
// needs two positions, so a segment of one fix is not drawn.
#include <string>

#include "text_escape.h"
#include "track.h"
#include "track_export.h"

namespace bbkconv {
namespace tools {
namespace {

// The fix count of each segment, in order.
std::vector<size_t> SegmentSizes(const std::vector<bool>& starts) {
  std::vector<size_t> sizes;
  for (bool start : starts) {
    if (start) sizes.push_back(0);
    ++sizes.back();
  }
  return sizes;
}

void PutPosition(const StatusRecord& r, FILE* out) {
  std::fprintf(out, "[%.9f,%.9f]", Longitude(r), Latitude(r));
}

void PutTrack(const TrackExport& input, FILE* out, bool* first_feature) {
  const std::vector<StatusRecord>& records = input.day->status;
  const std::vector<bool> starts = SegmentStarts(records);
  const std::vector<size_t> sizes = SegmentSizes(starts);
  size_t drawn = 0;
  size_t points = 0;
  for (size_t n : sizes) {
    if (n >= 2) ++drawn, points += n;
  }
  if (drawn == 0) return;
  const TrackFigures figures = SummarizeTrack(records);
  const bool multi = drawn > 1;
  std::fprintf(out,
               "{\"type\":\"Feature\",\"properties\":{\"kind\":\"track\",\"name\":%s,"
               "\"points\":%zu,\"segments\":%zu,\"start\":\"%s\",\"end\":\"%s\"},"
               "\"geometry\":{\"type\":\"%s\",\"coordinates\":[",
               JsonString(input.name).c_str(), points, drawn,
               FormatUtc(figures.first, input.utc_offset).c_str(),
               FormatUtc(figures.last, input.utc_offset).c_str(),
               multi ? "MultiLineString" : "LineString");
  size_t fix = 0;
  size_t segment = 0;
  size_t in_segment = 0;
  bool open = false;
  bool first_line = true;
  for (const StatusRecord& r : records) {
    if (!IsValidFix(r)) continue;
    if (starts[fix]) {
      if (open && multi) std::fputc(']', out);
      segment = fix == 0 ? 0 : segment + 1;
      in_segment = 0;
      open = sizes[segment] >= 2;
      if (open && multi) {
        std::fputs(first_line ? "[" : ",[", out);
      }
      if (open) first_line = false;
    }
    ++fix;
    if (!open) continue;
    if (in_segment++ > 0) std::fputc(',', out);
    PutPosition(r, out);
  }
  if (open && multi) std::fputc(']', out);
  std::fputs("]}}", out);
  *first_feature = false;
}

void BeginPoint(const StatusRecord& at, bool* first_feature, FILE* out) {
  std::fputs(*first_feature ? "\n" : ",\n", out);
  *first_feature = false;
  std::fputs("{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":", out);
  PutPosition(at, out);
  std::fputs("},\"properties\":{", out);
}

void PutPoints(const TrackExport& input, FILE* out, bool* first_feature) {
  const FixLocator locator(input.day->status);
  const int32_t offset = input.utc_offset;
  for (const AlarmRecord& a : input.day->alarms) {
    const StatusRecord* at = locator.Near(a.from);
    if (at == nullptr) continue;
    BeginPoint(*at, first_feature, out);
    std::fprintf(out,
                 "\"kind\":\"alarm\",\"time\":\"%s\",\"end\":\"%s\",\"type\":%u,"
                 "\"text\":%s}}",
                 FormatUtc(a.from, offset).c_str(), FormatUtc(a.to, offset).c_str(),
                 static_cast<unsigned>(a.type), JsonString(SlotView(a.ainfo)).c_str());
  }
  for (const BwcEventRecord& e : input.day->events) {
    const SYSTEMTIME when = e.time;  // a copy: the event layout is packed
    const StatusRecord* at = locator.Near(when);
    if (at == nullptr) continue;
    BeginPoint(*at, first_feature, out);
    std::fprintf(out,
                 "\"kind\":\"event\",\"time\":\"%s\",\"mtype\":%u,\"stype\":%u,"
                 "\"ctype\":%u,\"race\":%u,\"pid\":%s,\"bwcs\":%s,\"mdvrs\":%s,"
                 "\"vehicle\":%s,\"did\":%s,\"ekey\":%s,\"text\":%s}}",
                 FormatUtc(when, offset).c_str(), static_cast<unsigned>(e.mtype),
                 static_cast<unsigned>(e.stype), static_cast<unsigned>(e.ctype),
                 static_cast<unsigned>(e.race), JsonString(SlotView(e.pid)).c_str(),
                 JsonString(SlotView(e.bwcs)).c_str(), JsonString(SlotView(e.mdvrs)).c_str(),
                 JsonString(SlotView(e.vehicle)).c_str(), JsonString(SlotView(e.did)).c_str(),
                 JsonString(SlotView(e.ekey)).c_str(), JsonString(SlotView(e.kinfo)).c_str());
  }
}

}  // namespace

bool WriteGeoJson(const TrackExport& input, FILE* out) {
  std::fputs("{\"type\":\"FeatureCollection\",\"features\":[\n", out);
  bool first_feature = true;
  PutTrack(input, out, &first_feature);
  PutPoints(input, out, &first_feature);
  std::fputs("\n]}\n", out);
  return std::ferror(out) == 0;
}

}  // namespace tools
}  // namespace bbkconv
