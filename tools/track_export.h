// The track exports: GPX (1.1 with the track-point extension, or 1.0), KML
// 2.2 with Google's extensions, and GeoJSON (RFC 7946), each laid out from a
// TrackDocument. Times are written in UTC. Each writer returns false only
// when writing to out fails.
#ifndef BBKCONV_TOOLS_TRACK_EXPORT_H_
#define BBKCONV_TOOLS_TRACK_EXPORT_H_

#include <cstdio>

#include "track_document.h"

namespace bbkconv {
namespace tools {

enum class GpxVersion { k10, k11 };

// One track of one segment per Track; speed (m/s), course and the outside
// temperature per point, in GPX 1.1 as gpxtpx:TrackPointExtension and in
// GPX 1.0 as its own speed and course; one waypoint per mark.
bool WriteGpx(const TrackDocument& document, GpxVersion version, FILE* out);

// One Folder per Track with a LineString placemark and a gx:Track
// placemark (speed, ignition and temperature per point as arrays), then a
// Folder of Point placemarks for each kind of mark.
bool WriteKml(const TrackDocument& document, FILE* out);

// A FeatureCollection: one LineString Feature per Track of two points or
// more, with its figures and per-point arrays (times, speeds, courses,
// temperatures) as properties, then one Point Feature per mark.
bool WriteGeoJson(const TrackDocument& document, FILE* out);

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_TRACK_EXPORT_H_
