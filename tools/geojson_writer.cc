// GeoJSON (RFC 7946): positions are [longitude, latitude] in WGS 84 with no
// "crs" member, rounded to 7 decimals (about a centimetre). A LineString
// needs two positions, so a track of one point is not drawn. Each Feature is
// serialised by jsoncpp, one a line, inside a FeatureCollection whose
// "type" comes first for streaming readers.
#include <json/json.h>

#include <cmath>
#include <string>

#include "text_escape.h"
#include "time_options.h"
#include "track_export.h"

namespace bbkconv {
namespace tools {
namespace {

// The precision applies to each double the writer prints, not to positions alone: a speed of
// 12.123456789 comes out as 12.1234568.
constexpr int kDecimals = 7;

Json::Value Coordinates(const Position& at) {
  Json::Value position(Json::arrayValue);
  position.append(at.longitude_deg);
  position.append(at.latitude_deg);
  return position;
}

// Below this bound a double holds every whole number exactly, so the cast in Number loses nothing.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2^53

// The writer is set to emit UTF-8 as it stands, so bad bytes must be replaced before a text enters
// the tree.
Json::Value Text(const std::string& text) { return Json::Value(ValidUtf8(text)); }

// Counts and seconds read better without a fraction.
Json::Value Number(double value) {
  // 42.0 is stored as the integer 42, while 42.5 stays a double. The range test comes first
  // because casting a double too large for the integer type is undefined; NaN and infinity fail it
  // too.
  if (std::fabs(value) < kLargestExactInteger && std::trunc(value) == value) {
    return Json::Value(static_cast<Json::Int64>(value));
  }
  return Json::Value(value);
}

// A field whose key is already set replaces that value, so the order of calls matters: fields can
// override the fixed properties set before them, and the arrays TrackFeature sets afterwards
// override fields.
void PutFields(const std::vector<Field>& fields, Json::Value* properties) {
  for (const Field& f : fields)
    (*properties)[f.key] = f.is_number ? Number(f.number) : Text(f.text);
}

// The coordinates and the five property arrays run in parallel: entry i of each belongs to
// track.points[i].
Json::Value TrackFeature(const Track& track, const std::string& recorder) {
  Json::Value feature;
  feature["type"] = "Feature";
  // These references stay valid while more keys are added, because jsoncpp keeps an object's
  // members in a map.
  Json::Value& geometry = feature["geometry"];
  geometry["type"] = "LineString";
  Json::Value& coordinates = geometry["coordinates"] = Json::Value(Json::arrayValue);
  Json::Value& properties = feature["properties"];
  properties["kind"] = track.is_trip ? "trip" : "segment";
  properties["name"] = Text(track.name);
  properties["recorder"] = Text(recorder);
  properties["start"] = FormatUtcSeconds(track.start_utc_s);
  properties["end"] = FormatUtcSeconds(track.end_utc_s);
  PutFields(track.figures, &properties);
  Json::Value& times = properties["times"] = Json::Value(Json::arrayValue);
  Json::Value& speeds = properties["speeds_kmh"] = Json::Value(Json::arrayValue);
  Json::Value& courses = properties["courses_deg"] = Json::Value(Json::arrayValue);
  Json::Value& ignition = properties["ignition"] = Json::Value(Json::arrayValue);
  Json::Value& temperatures = properties["temperatures_c"] = Json::Value(Json::arrayValue);
  for (const TrackPoint& p : track.points) {
    coordinates.append(Coordinates(p.at));
    times.append(FormatUtcSeconds(p.utc_s));
    speeds.append(p.speed_kmh);
    courses.append(p.course_deg);
    // A negative ignition means no state is known. It is written as null rather than skipped,
    // since a missing entry would shift the later ones against their positions; an invalid
    // temperature is treated alike.
    ignition.append(p.ignition < 0 ? Json::Value() : Json::Value(p.ignition));
    temperatures.append(p.temperature_valid ? Json::Value(p.temperature_c) : Json::Value());
  }
  return feature;
}

Json::Value MarkFeature(const Mark& mark) {
  Json::Value feature;
  feature["type"] = "Feature";
  feature["geometry"]["type"] = "Point";
  feature["geometry"]["coordinates"] = Coordinates(mark.at);
  Json::Value& properties = feature["properties"];
  properties["kind"] = MarkKindName(mark.kind);
  properties["name"] = Text(mark.name);
  properties["description"] = Text(mark.description);
  properties["time"] = FormatUtcSeconds(mark.start_utc_s);
  properties["end"] = FormatUtcSeconds(mark.end_utc_s);
  PutFields(mark.fields, &properties);
  return feature;
}

}  // namespace

bool WriteGeoJson(const TrackDocument& document, FILE* out) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  builder["precision"] = kDecimals;
  builder["precisionType"] = "decimal";
  // Written before each feature, not after, so no comma trails the last one: the first gets a bare
  // line feed, the others ",\n".
  const char* separator = "\n";
  const auto put = [&](const Json::Value& feature) {
    std::fputs(separator, out);
    std::fputs(Json::writeString(builder, feature).c_str(), out);
    separator = ",\n";
  };
  // The collection is written by hand because jsoncpp sorts keys and would put "features" before
  // "type". It also means only one feature's tree is held at a time.
  std::fputs("{\"type\":\"FeatureCollection\",\"features\":[", out);
  for (const Track& track : document.tracks) {
    if (track.points.size() >= 2) put(TrackFeature(track, document.name));
  }
  for (const Mark& mark : document.marks) put(MarkFeature(mark));
  std::fputs("\n]}\n", out);
  // The results of fputs are not looked at above; the stream's error flag is sticky, so this one
  // test covers them.
  return std::fflush(out) == 0 && std::ferror(out) == 0;
}

}  // namespace tools
}  // namespace bbkconv
