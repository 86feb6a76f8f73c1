// GPX 1.1. Speed and course have no element of their own in GPX 1.1; they go
// into the widely read track-point extension.
#include <string>

#include "text_escape.h"
#include "track.h"
#include "track_export.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kGpxHead[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<gpx version=\"1.1\" creator=\"bbkconv\" xmlns=\"http://www.topografix.com/GPX/1/1\""
    " xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\">\n";
constexpr double kKmhPerMetrePerSecond = 3.6;

void PutPosition(const StatusRecord& r, FILE* out) {
  std::fprintf(out, " lat=\"%.9f\" lon=\"%.9f\"", Latitude(r), Longitude(r));
}

void PutWaypoint(const StatusRecord& at, const SYSTEMTIME& time, const std::string& name,
                 const std::string& description, const char* type, int32_t offset, FILE* out) {
  std::fputs("<wpt", out);
  PutPosition(at, out);
  std::fprintf(out, "><time>%s</time><name>%s</name><desc>%s</desc><type>%s</type></wpt>\n",
               FormatUtc(time, offset).c_str(), XmlEscape(name).c_str(),
               XmlEscape(description).c_str(), type);
}

void PutWaypoints(const TrackExport& input, FILE* out) {
  const FixLocator locator(input.day->status);
  for (const AlarmRecord& a : input.day->alarms) {
    const StatusRecord* at = locator.Near(a.from);
    if (at == nullptr) continue;
    PutWaypoint(*at, a.from, "alarm " + std::to_string(a.type), std::string(SlotView(a.ainfo)),
                "alarm", input.utc_offset, out);
  }
  for (const BwcEventRecord& e : input.day->events) {
    const SYSTEMTIME when = e.time;  // a copy: the event layout is packed
    const StatusRecord* at = locator.Near(when);
    if (at == nullptr) continue;
    PutWaypoint(*at, when, "event " + std::to_string(e.mtype) + "/" + std::to_string(e.stype),
                std::string(SlotView(e.kinfo)), "event", input.utc_offset, out);
  }
}

void PutTrackPoint(const StatusRecord& r, int32_t offset, FILE* out) {
  std::fputs("<trkpt", out);
  PutPosition(r, out);
  std::fprintf(out,
               "><time>%s</time><extensions><gpxtpx:TrackPointExtension>"
               "<gpxtpx:speed>%.3f</gpxtpx:speed><gpxtpx:course>%u</gpxtpx:course>"
               "</gpxtpx:TrackPointExtension></extensions></trkpt>\n",
               FormatUtc(r.time, offset).c_str(), r.speed / kKmhPerMetrePerSecond,
               static_cast<unsigned>(r.direction % 360));
}

}  // namespace

bool WriteGpx(const TrackExport& input, FILE* out) {
  std::fputs(kGpxHead, out);
  const std::string name = XmlEscape(input.name);
  std::fprintf(out, "<metadata><name>%s</name></metadata>\n", name.c_str());
  PutWaypoints(input, out);
  std::fprintf(out, "<trk><name>%s</name>\n", name.c_str());
  const std::vector<bool> starts = SegmentStarts(input.day->status);
  size_t fix = 0;
  for (const StatusRecord& r : input.day->status) {
    if (!IsValidFix(r)) continue;
    if (starts[fix]) std::fputs(fix == 0 ? "<trkseg>\n" : "</trkseg>\n<trkseg>\n", out);
    PutTrackPoint(r, input.utc_offset, out);
    ++fix;
  }
  if (fix > 0) std::fputs("</trkseg>\n", out);
  std::fputs("</trk>\n</gpx>\n", out);
  return std::ferror(out) == 0;
}

}  // namespace tools
}  // namespace bbkconv
