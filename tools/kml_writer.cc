// KML 2.2. Each track is drawn twice: as a LineString, which every reader
// shows, and as a gx:Track, which carries a time, a heading and the sampled
// values for each point. A gx:Track lists all its <when>s, then all its
// <gx:coord>s, then all its <gx:angles>, and each array of values holds one
// <gx:value> per point, in the order of the points.
#include <string>

#include "time_options.h"
#include "track_export.h"
#include "xml_writer.h"

namespace bbkconv {
namespace tools {
namespace {

// Turns a TrackDocument into one KML document, written to a FILE through an XmlWriter that is
// handed down the Put functions. They share that writer's open elements, so each closes what it
// starts and sets attributes right after Start, before any child. WriteKml puts the styles and the
// sample schema first, then a folder for each track, then the marks grouped by kind. Tracks and
// marks refer back to the styles and the schema by id.
constexpr char kKmlNamespace[] = "http://www.opengis.net/kml/2.2";
constexpr char kGxNamespace[] = "http://www.google.com/kml/ext/2.2";
constexpr int kCoordinateDigits = 7;
constexpr char kSampleSchema[] = "sample";

// The colours are KML's aabbggrr.
struct StyleSpec {
  const char* id;
  const char* line_color;  // null: an icon style
  const char* icon_color;
};
// PutTrack and PutSampledTrack name "#track" literally, while PutMark builds "#" plus
// MarkKindName(kind), so a renamed id here must be renamed there too. In aabbggrr, "ff1f6fe6" is
// opaque with blue 1f, green 6f and red e6, an orange.
constexpr StyleSpec kStyles[] = {
    {"track", "ff1f6fe6", nullptr},
    {"stop", nullptr, "ffff9f1f"},
    {"alarm", nullptr, "ff1f1fe6"},
    {"event", nullptr, "ff1fc8e6"},
};

// Declares one value array of the gx:Track. The name is the only link to the data: PutSampledTrack
// must call PutArray with the same string, or the array has no declared type or display name.
struct ArrayField {
  const char* name;
  const char* type;
  const char* display_name;
};
constexpr ArrayField kSampleFields[] = {
    {"speed_kmh", "double", "Speed (km/h)"},
    {"ignition", "int", "Ignition (1 on, 0 off, empty unknown)"},
    {"temperature_c", "double", "Outside temperature (C)"},
};

// KML wants longitude before latitude. The separator differs by element: a comma inside
// <coordinates>, a space inside <gx:coord>.
std::string Coordinates(const Position& at, char separator) {
  return Decimal(at.longitude_deg, kCoordinateDigits) + separator +
         Decimal(at.latitude_deg, kCoordinateDigits);
}

std::string FieldValue(const Field& field) {
  return field.is_number ? ShortDecimal(field.number, 3) : field.text;
}

void PutStyles(XmlWriter* xml) {
  for (const StyleSpec& s : kStyles) {
    xml->Start("Style");
    xml->Attribute("id", s.id);
    if (s.line_color != nullptr) {
      xml->Start("LineStyle");
      xml->Element("color", s.line_color);
      xml->Element("width", "4");
    } else {
      xml->Start("IconStyle");
      xml->Element("color", s.icon_color);
    }
    // The first End closes the LineStyle or IconStyle opened in the branch above, the second the
    // Style itself.
    xml->End();
    xml->End();
  }
}

void PutSampleSchema(XmlWriter* xml) {
  xml->Start("Schema");
  xml->Attribute("id", kSampleSchema);
  xml->Attribute("name", kSampleSchema);
  for (const ArrayField& f : kSampleFields) {
    xml->Start("gx:SimpleArrayField");
    xml->Attribute("name", f.name);
    xml->Attribute("type", f.type);
    xml->Element("displayName", f.display_name);
    xml->End();
  }
  xml->End();
}

void PutTimes(int64_t start_utc_s, int64_t end_utc_s, XmlWriter* xml) {
  // A moment and a period are different elements in KML. A camera event, whose start and end are
  // equal, gets a TimeStamp; a stop from 100 to 160 gets a TimeSpan.
  if (start_utc_s == end_utc_s) {
    xml->Start("TimeStamp");
    xml->Element("when", FormatUtcSeconds(start_utc_s));
  } else {
    xml->Start("TimeSpan");
    xml->Element("begin", FormatUtcSeconds(start_utc_s));
    xml->Element("end", FormatUtcSeconds(end_utc_s));
  }
  xml->End();
}

void PutData(const std::vector<Field>& fields, XmlWriter* xml) {
  if (fields.empty()) return;
  xml->Start("ExtendedData");
  for (const Field& f : fields) {
    xml->Start("Data");
    xml->Attribute("name", f.key);
    xml->Element("value", FieldValue(f));
    xml->End();
  }
  xml->End();
}

// One gx:SimpleArrayData of the sample schema; value(p) is empty where the
// point has no value.
template <typename Value>
void PutArray(const char* name, const Track& track, Value value, XmlWriter* xml) {
  xml->Start("gx:SimpleArrayData");
  xml->Attribute("name", name);
  // A point without a value still gets an empty element, since readers match values to points by
  // position. Ignition 1, -1, 0 gives "1", "", "0"; dropping the middle one would move the 0 to
  // the second point.
  for (const TrackPoint& p : track.points) xml->Element("gx:value", value(p));
  xml->End();
}

void PutSampledTrack(const Track& track, XmlWriter* xml) {
  xml->Start("Placemark");
  xml->Element("name", track.name + " (samples)");
  xml->Element("styleUrl", "#track");
  xml->Start("gx:Track");
  // Three passes over the same unchanged vector keep the lists equally long and in the same order,
  // so the nth time, coordinate and angle belong to the nth point.
  for (const TrackPoint& p : track.points) xml->Element("when", FormatUtcSeconds(p.utc_s));
  // The appended 0 is the altitude, which completes the longitude, latitude, altitude triple.
  for (const TrackPoint& p : track.points) xml->Element("gx:coord", Coordinates(p.at, ' ') + " 0");
  for (const TrackPoint& p : track.points) {
    xml->Element("gx:angles", ShortDecimal(p.course_deg, 1) + " 0 0");
  }
  xml->Start("ExtendedData");
  xml->Start("SchemaData");
  xml->Attribute("schemaUrl", std::string("#") + kSampleSchema);
  PutArray(
      "speed_kmh", track, [](const TrackPoint& p) { return ShortDecimal(p.speed_kmh, 1); }, xml);
  PutArray(
      "ignition", track,
      [](const TrackPoint& p) { return p.ignition < 0 ? "" : std::to_string(p.ignition); }, xml);
  PutArray(
      "temperature_c", track,
      [](const TrackPoint& p) {
        return p.temperature_valid ? ShortDecimal(p.temperature_c, 1) : std::string();
      },
      xml);
  xml->End();  // SchemaData
  xml->End();  // ExtendedData
  xml->End();  // gx:Track
  xml->End();  // Placemark
}

void PutTrack(const Track& track, const std::string& description, XmlWriter* xml) {
  xml->Start("Folder");
  xml->Element("name", track.name);
  xml->Element("description", description);
  // A track without points gets no time element.
  if (!track.points.empty()) PutTimes(track.start_utc_s, track.end_utc_s, xml);
  PutData(track.figures, xml);
  // A line needs two points. A track of one point skips the LineString but still gets its gx:Track
  // below.
  if (track.points.size() >= 2) {
    xml->Start("Placemark");
    xml->Element("name", track.name);
    xml->Element("styleUrl", "#track");
    xml->Start("LineString");
    xml->Element("tessellate", "1");
    std::string coordinates;
    for (const TrackPoint& p : track.points) {
      // Spaces separate points and commas separate the numbers of one point, so two points read
      // "lon1,lat1 lon2,lat2". A space after a comma would split a point in two.
      if (!coordinates.empty()) coordinates.push_back(' ');
      coordinates += Coordinates(p.at, ',');
    }
    xml->Element("coordinates", coordinates);
    xml->End();
    xml->End();
  }
  PutSampledTrack(track, xml);
  xml->End();
}

void PutMark(const Mark& mark, XmlWriter* xml) {
  xml->Start("Placemark");
  xml->Element("name", mark.name);
  xml->Element("description", mark.description);
  PutTimes(mark.start_utc_s, mark.end_utc_s, xml);
  // The order of these calls follows the KML schema's sequence for a Placemark: time, style,
  // extended data, then geometry.
  xml->Element("styleUrl", std::string("#") + MarkKindName(mark.kind));
  PutData(mark.fields, xml);
  xml->Start("Point");
  xml->Element("coordinates", Coordinates(mark.at, ','));
  xml->End();
  xml->End();
}

void PutMarks(const TrackDocument& document, MarkKind kind, const char* folder, XmlWriter* xml) {
  // The folder is opened at the first mark of the kind, so a kind without marks leaves no empty
  // folder; the same flag decides whether there is one to close.
  bool open = false;
  for (const Mark& mark : document.marks) {
    if (mark.kind != kind) continue;
    if (!open) {
      xml->Start("Folder");
      xml->Element("name", folder);
      open = true;
    }
    PutMark(mark, xml);
  }
  if (open) xml->End();
}

// A track's figures as one line of text, for readers that show only that.
std::string Describe(const Track& track) {
  // Builds "key value" pairs joined by ", ": figures a = x and b = y give "a x, b y". No figures
  // give an empty string, which PutTrack still writes as the description.
  std::string text;
  for (const Field& f : track.figures) {
    if (!text.empty()) text += ", ";
    text += f.key + " " + FieldValue(f);
  }
  return text;
}

}  // namespace

bool WriteKml(const TrackDocument& document, FILE* out) {
  XmlWriter xml(out);
  xml.Start("kml");
  xml.Attribute("xmlns", kKmlNamespace);
  xml.Attribute("xmlns:gx", kGxNamespace);
  xml.Start("Document");
  xml.Element("name", document.name);
  PutStyles(&xml);
  PutSampleSchema(&xml);
  for (const Track& track : document.tracks) PutTrack(track, Describe(track), &xml);
  PutMarks(document, MarkKind::kStop, "Stops", &xml);
  PutMarks(document, MarkKind::kAlarm, "Alarms", &xml);
  PutMarks(document, MarkKind::kEvent, "Events", &xml);
  // kml and Document are still open here and are left to Finish, whose result is the result of the
  // export.
  return xml.Finish();
}

}  // namespace tools
}  // namespace bbkconv
