// The analysis results' columns: trips, stops, days, alarm tallies and
// episodes, and the samples as the analysis saw them.
#include <utility>

#include <bbkconv/bbk_analytics.h>

#include "record_fields.h"

// Builds the tables that tell the column code where each value of an analysis result lies: a
// column name, a kind, a byte offset and a size. The macro takes offset and size from the struct
// itself, so a moved or widened member needs no edit here; an int32_t that became int64_t would
// turn its column from i4 to i8. The kind is chosen by hand and must suit the member: kFloat needs
// a double, kKeyTime a 64-bit count of seconds. Table order is the order of the columns, and names
// are what Python callers see.
#define BBK_FIELD(R, name, kind, member) \
  Field { name, FieldKind::kind, offsetof(R, member), sizeof(std::declval<R&>().member) }

namespace bbkconv_python {
namespace {

// The four columns of a place, under a prefix ("start", "end").
void AddPlaceFields(const std::string& prefix, size_t offset, std::vector<Field>* fields) {
  using P = bbk_place_t;
  // The loop variable is a copy, so each entry can be renamed and moved before it is stored. The
  // offsets in the list count from the start of a bbk_place_t, not of the record that contains it.
  for (Field field : {BBK_FIELD(P, "_time", kKeyTime, time_key_s),
                      BBK_FIELD(P, "_latitude", kFloat, latitude_deg),
                      BBK_FIELD(P, "_longitude", kFloat, longitude_deg),
                      BBK_FIELD(P, "_position_valid", kBool, position_valid)}) {
    // With the prefix "end", "_latitude" becomes "end_latitude".
    field.name = prefix + field.name;
    // Adds the place's own position in the record. If end lay at byte 32 of a trip and
    // latitude_deg at byte 8 of a place, the column would read from byte 40.
    field.offset += offset;
    fields->push_back(field);
  }
}

}  // namespace

// Lists the two places first, so a trip has eight place columns before its own figures. The
// validity flags are plain columns: the values beside them are copied whatever the flag says, and
// the Python side has to look at it.
std::vector<Field> TripFields() {
  using R = bbk_trip_t;
  std::vector<Field> fields;
  AddPlaceFields("start", offsetof(R, start), &fields);
  AddPlaceFields("end", offsetof(R, end), &fields);
  // Durations are signed while odometer readings and sample numbers are unsigned; the kind selects
  // the "i" or "u" dtype, and the bytes are copied unchanged either way.
  fields.insert(fields.end(), {BBK_FIELD(R, "distance_m", kFloat, distance_m),
                               BBK_FIELD(R, "duration_s", kSigned, duration_s),
                               BBK_FIELD(R, "idle_s", kSigned, idle_s),
                               BBK_FIELD(R, "max_speed_kmh", kFloat, max_speed_kmh),
                               BBK_FIELD(R, "avg_speed_kmh", kFloat, avg_speed_kmh),
                               BBK_FIELD(R, "truncated", kBool, truncated),
                               BBK_FIELD(R, "odometer_valid", kBool, odometer_valid),
                               BBK_FIELD(R, "odometer_start", kUnsigned, odometer_start),
                               BBK_FIELD(R, "odometer_end", kUnsigned, odometer_end),
                               BBK_FIELD(R, "first_sample", kUnsigned, first_sample),
                               BBK_FIELD(R, "last_sample", kUnsigned, last_sample)});
  return fields;
}

// Shares the place columns with trips, under the same names, so the same Python code can read the
// start and end of both.
std::vector<Field> StopFields() {
  using R = bbk_stop_t;
  std::vector<Field> fields;
  AddPlaceFields("start", offsetof(R, start), &fields);
  AddPlaceFields("end", offsetof(R, end), &fields);
  fields.insert(fields.end(), {BBK_FIELD(R, "duration_s", kSigned, duration_s),
                               BBK_FIELD(R, "ignition_on_s", kSigned, ignition_on_s),
                               BBK_FIELD(R, "idle_s", kSigned, idle_s),
                               BBK_FIELD(R, "ignition_known", kBool, ignition_known),
                               BBK_FIELD(R, "first_sample", kUnsigned, first_sample),
                               BBK_FIELD(R, "last_sample", kUnsigned, last_sample)});
  return fields;
}

std::vector<Field> DayFields() {
  using R = bbk_day_summary_t;
  // The drop counts sit in a nested struct, and the member path dropped.no_fix gives their offset
  // from the start of the whole summary, so they come out as flat columns. Each temperature group
  // has one flag for its minimum, maximum and average. Only start is a time; year, month and day
  // stay separate integers.
  return {BBK_FIELD(R, "year", kSigned, year),
          BBK_FIELD(R, "month", kSigned, month),
          BBK_FIELD(R, "day", kSigned, day),
          BBK_FIELD(R, "length_s", kSigned, length_s),
          BBK_FIELD(R, "start", kKeyTime, start_key_s),
          BBK_FIELD(R, "distance_m", kFloat, distance_m),
          BBK_FIELD(R, "driving_s", kSigned, driving_s),
          BBK_FIELD(R, "idle_s", kSigned, idle_s),
          BBK_FIELD(R, "parked_s", kSigned, parked_s),
          BBK_FIELD(R, "no_data_s", kSigned, no_data_s),
          BBK_FIELD(R, "max_speed_kmh", kFloat, max_speed_kmh),
          BBK_FIELD(R, "avg_speed_kmh", kFloat, avg_speed_kmh),
          BBK_FIELD(R, "trip_count", kSigned, trip_count),
          BBK_FIELD(R, "stop_count", kSigned, stop_count),
          BBK_FIELD(R, "records", kSigned, records),
          BBK_FIELD(R, "dropped_no_fix", kSigned, dropped.no_fix),
          BBK_FIELD(R, "dropped_zero", kSigned, dropped.zero),
          BBK_FIELD(R, "dropped_duplicate", kSigned, dropped.duplicate),
          BBK_FIELD(R, "dropped_jump", kSigned, dropped.jump),
          BBK_FIELD(R, "alarm_count", kSigned, alarm_count),
          BBK_FIELD(R, "temperature_inside_valid", kBool, temperature_inside_valid),
          BBK_FIELD(R, "temperature_inside_min_c", kFloat, temperature_inside_min_c),
          BBK_FIELD(R, "temperature_inside_max_c", kFloat, temperature_inside_max_c),
          BBK_FIELD(R, "temperature_inside_avg_c", kFloat, temperature_inside_avg_c),
          BBK_FIELD(R, "temperature_outside_valid", kBool, temperature_outside_valid),
          BBK_FIELD(R, "temperature_outside_min_c", kFloat, temperature_outside_min_c),
          BBK_FIELD(R, "temperature_outside_max_c", kFloat, temperature_outside_max_c),
          BBK_FIELD(R, "temperature_outside_avg_c", kFloat, temperature_outside_avg_c),
          BBK_FIELD(R, "odometer_valid", kBool, odometer_valid),
          BBK_FIELD(R, "ignition_known", kBool, ignition_known),
          BBK_FIELD(R, "odometer_distance_m", kFloat, odometer_distance_m)};
}

std::vector<Field> AlarmTallyFields() {
  using R = bbk_alarm_tally_t;
  // The name member is a pointer to a C string, not an array of characters. Its offset locates the
  // pointer, which TextOf follows, so the text must still exist when the columns are built; a null
  // pointer gives an empty string.
  return {BBK_FIELD(R, "day_index", kSigned, day_index), BBK_FIELD(R, "type", kSigned, type),
          BBK_FIELD(R, "name", kCString, name), BBK_FIELD(R, "count", kSigned, count),
          BBK_FIELD(R, "episodes", kSigned, episodes)};
}

std::vector<Field> AlarmEpisodeFields() {
  using R = bbk_alarm_episode_t;
  // The places cannot be part of this list, since AddPlaceFields appends to a finished vector. The
  // steps therefore follow column order: type and name, start, end, then records.
  std::vector<Field> fields = {BBK_FIELD(R, "type", kSigned, type),
                               BBK_FIELD(R, "name", kCString, name)};
  AddPlaceFields("start", offsetof(R, start), &fields);
  AddPlaceFields("end", offsetof(R, end), &fields);
  fields.push_back(BBK_FIELD(R, "records", kSigned, records));
  return fields;
}

std::vector<Field> PointFields() {
  using R = bbk_analysis_point_t;
  // Several names drop the unit of their member, as speed does for speed_kmh, so the two must not
  // be assumed equal. The drop reason, the ignition state and the trip and stop indexes pass
  // through as signed integers with no decoding here, while moving becomes a bool.
  return {BBK_FIELD(R, "time", kKeyTime, time_key_s),
          BBK_FIELD(R, "latitude", kFloat, latitude_deg),
          BBK_FIELD(R, "longitude", kFloat, longitude_deg),
          BBK_FIELD(R, "speed", kFloat, speed_kmh),
          BBK_FIELD(R, "course", kFloat, course_deg),
          BBK_FIELD(R, "distance_m", kFloat, distance_m),
          BBK_FIELD(R, "temperature_inside_valid", kBool, temperature_inside_valid),
          BBK_FIELD(R, "temperature_inside", kFloat, temperature_inside_c),
          BBK_FIELD(R, "temperature_outside_valid", kBool, temperature_outside_valid),
          BBK_FIELD(R, "temperature_outside", kFloat, temperature_outside_c),
          BBK_FIELD(R, "drop_reason", kSigned, drop_reason),
          BBK_FIELD(R, "moving", kBool, moving),
          BBK_FIELD(R, "ignition", kSigned, ignition),
          BBK_FIELD(R, "trip_index", kSigned, trip_index),
          BBK_FIELD(R, "stop_index", kSigned, stop_index)};
}

}  // namespace bbkconv_python
