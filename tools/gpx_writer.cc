// GPX 1.1 and 1.0. GPX 1.1 has no element for speed and course; they go
// into the widely read track-point extension, which also carries the air
// temperature. GPX 1.0 has speed (m/s) and course of its own, and no
// extensions that readers agree on.
#include <string>

#include "time_options.h"
#include "track_export.h"
#include "xml_writer.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kGpx11Namespace[] = "http://www.topografix.com/GPX/1/1";
constexpr char kGpx10Namespace[] = "http://www.topografix.com/GPX/1/0";
constexpr char kExtensionNamespace[] = "http://www.garmin.com/xmlschemas/TrackPointExtension/v2";
constexpr char kSchemaInstanceNamespace[] = "http://www.w3.org/2001/XMLSchema-instance";
// xsi:schemaLocation is a list of pairs, a namespace and then its schema, split by white space.
// The space that ends each joined literal keeps the entries apart.
constexpr char kGpx11Locations[] =
    "http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd "
    "http://www.garmin.com/xmlschemas/TrackPointExtension/v2 "
    "http://www.garmin.com/xmlschemas/TrackPointExtensionv2.xsd";
constexpr char kGpx10Locations[] =
    "http://www.topografix.com/GPX/1/0 http://www.topografix.com/GPX/1/0/gpx.xsd";
constexpr double kKmhPerMetrePerSecond = 3.6;
constexpr int kCoordinateDigits = 7;

// Adds to the element just started, so it must run before any child or text is written.
void PutPosition(const Position& at, XmlWriter* xml) {
  xml->Attribute("lat", Decimal(at.latitude_deg, kCoordinateDigits));
  xml->Attribute("lon", Decimal(at.longitude_deg, kCoordinateDigits));
}

// Leaves gpx open for the waypoints and the track that WriteGpx adds.
void PutRoot(const TrackDocument& document, GpxVersion version, XmlWriter* xml) {
  const bool v11 = version == GpxVersion::k11;
  xml->Start("gpx");
  xml->Attribute("version", v11 ? "1.1" : "1.0");
  xml->Attribute("creator", "bbkconv");
  xml->Attribute("xmlns", v11 ? kGpx11Namespace : kGpx10Namespace);
  // PutTrackPoint uses the gpxtpx prefix only for 1.1, and a prefix must be declared on the
  // element or an ancestor. Keep the two conditions in step.
  if (v11) xml->Attribute("xmlns:gpxtpx", kExtensionNamespace);
  xml->Attribute("xmlns:xsi", kSchemaInstanceNamespace);
  xml->Attribute("xsi:schemaLocation", v11 ? kGpx11Locations : kGpx10Locations);
  // GPX 1.1 keeps the document's name inside metadata; 1.0 has no such element and takes the name
  // directly under the root.
  if (v11) {
    xml->Start("metadata");
    xml->Element("name", document.name);
    xml->End();
  } else {
    xml->Element("name", document.name);
  }
}

// The schema fixes the order of the children: time, name, desc, type. Only the mark's start is
// written, as wpt has no element for an end.
void PutWaypoint(const Mark& mark, XmlWriter* xml) {
  xml->Start("wpt");
  PutPosition(mark.at, xml);
  xml->Element("time", FormatUtcSeconds(mark.start_utc_s));
  xml->Element("name", mark.name);
  xml->Element("desc", mark.description);
  xml->Element("type", MarkKindName(mark.kind));
  xml->End();
}

void PutTrackPoint(const TrackPoint& p, GpxVersion version, XmlWriter* xml) {
  // 90 km/h becomes 90 / 3.6 = "25.000" if Decimal keeps its three digits, the unit both formats
  // expect.
  const std::string speed = Decimal(p.speed_kmh / kKmhPerMetrePerSecond, 3);
  const std::string course = Decimal(p.course_deg, 1);
  xml->Start("trkpt");
  PutPosition(p.at, xml);
  xml->Element("time", FormatUtcSeconds(p.utc_s));
  // The order differs by format: 1.0 wants course before speed, the extension wants atemp, speed,
  // course.
  if (version == GpxVersion::k10) {
    xml->Element("course", course);
    xml->Element("speed", speed);
  } else {
    xml->Start("extensions");
    xml->Start("gpxtpx:TrackPointExtension");
    // An unknown temperature leaves the element out, since an empty one would not be a number.
    if (p.temperature_valid) xml->Element("gpxtpx:atemp", Decimal(p.temperature_c, 1));
    xml->Element("gpxtpx:speed", speed);
    xml->Element("gpxtpx:course", course);
    xml->End();
    xml->End();
  }
  xml->End();
}

}  // namespace

bool WriteGpx(const TrackDocument& document, GpxVersion version, FILE* out) {
  XmlWriter xml(out);
  PutRoot(document, version, &xml);
  // Waypoints go first because the schema places every wpt before the first trk.
  for (const Mark& mark : document.marks) PutWaypoint(mark, &xml);
  xml.Start("trk");
  xml.Element("name", document.name);
  // All tracks share one trk, each as its own trkseg, so readers draw no line across the gap
  // between two of them. Unlike the GeoJSON writer, this one sets no minimum of points.
  for (const Track& track : document.tracks) {
    xml.Start("trkseg");
    for (const TrackPoint& p : track.points) PutTrackPoint(p, version, &xml);
    xml.End();
  }
  // Both trk and gpx are still open here; no End is called for them before Finish.
  return xml.Finish();
}

}  // namespace tools
}  // namespace bbkconv
