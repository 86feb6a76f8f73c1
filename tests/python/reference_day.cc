// The independent side of the Python package's tests, on the C API alone:
//   reference_day write PATH          writes a day of status and OBD samples
//                                     through the C writer
//   reference_day dump PATH FAMILY    prints the records of FAMILY (status,
//                                     alarms, obd, trips) as tab-separated
//                                     columns, named as the package names them
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include <bbkconv/bbk.h>
#include <bbkconv/bbk_analytics.h>

namespace {

// Splits a second of the fixed day into clock fields: 25290 gives hour 7, minute 421 % 60 = 1 and
// second 30. The milliseconds stay zero. The argument must stay below 86400, since the hour does
// not wrap and the date does not advance.
bbk_time_t TimeAt(int second_of_day) {
  bbk_time_t time{};
  time.year = 2026;
  time.month = 3;
  time.day = 14;
  time.hour = static_cast<uint16_t>(second_of_day / 3600);
  time.minute = static_cast<uint16_t>(second_of_day / 60 % 60);
  time.second = static_cast<uint16_t>(second_of_day % 60);
  return time;
}

// Returns false in every case, so that a caller can report and fail in one expression, as in
// "return Fail(...)" or "ok || Fail(...)".
bool Fail(const char* what, const bbk_error_t& error) {
  std::fprintf(stderr, "reference_day: %s: %s\n", what, error.message);
  return false;
}

// A morning drive with a stop: every status field varies from sample to
// sample, so that a column read from the wrong field shows. The alarm bits
// (ACC while driving) are stored as the file's alarm records.
bool WriteDay(const char* path) {
  bbk_error_t error;
  bbk_writer_t* writer = nullptr;
  if (bbk_writer_open(path, nullptr, &writer, &error) != BBK_OK) return Fail("open", error);
  bbk_write_header_t header{};
  header.date = "2026-03-14 07:00:00";
  header.terminal_id = "REF0001";
  header.device_cmp = "cmp-2";
  header.input_names[0] = "door";
  header.input_names[2] = "lift";
  // From here on ok carries the first failure: it ends both loops and skips the later writer
  // calls, so error still holds that call's message when the last line reports it.
  bool ok = bbk_writer_set_header(writer, &header, &error) == BBK_OK;
  for (int i = 0; ok && i < 3600; ++i) {
    bbk_status_t s{};
    s.time = TimeAt(7 * 3600 + i);
    // Parked from i = 1500 to 2400 inclusive, which is 07:25:00 to 07:40:00, with driving on both
    // sides of the stop.
    const bool driving = i < 1500 || i > 2400;
    // Fixes go missing only while parked: a sample without one breaks a run
    // of motion.
    s.position_valid = driving || i % 97 != 0;
    // While parked, multiples of 97 have no fix, from 1552 to 2328. Their position, speed and
    // course keep the zeros of the initializer.
    if (s.position_valid) {
      s.latitude_deg = 48.1 + i * 2.5e-5;
      s.longitude_deg = 11.5 + std::sin(i / 300.0) * 0.01;
      s.speed_kmh = driving ? 30 + i % 40 : 0;
      s.course_deg = i % 360;
    }
    s.voltage_valid = 1;
    // Steps of an eighth, like the quarters, halves and sixteenths below, are exact in binary, so
    // these inputs carry no rounding of their own. The voltage runs from 12.0 to 14.375.
    s.voltage_v = 12.0 + (i % 20) * 0.125;
    s.temperature_inside_valid = i % 5 != 0;
    s.temperature_inside_c = s.temperature_inside_valid ? 20.5 + (i % 7) * 0.5 : 0;
    s.temperature_outside_valid = 1;
    s.temperature_outside_c = -3.25 + (i % 11) * 0.25;
    s.gsensor_valid = 1;
    s.gsensor_x_g = (i % 9) * 0.0625;
    s.gsensor_y_g = -(i % 5) * 0.125;
    s.gsensor_z_g = 1.0;
    s.cspeed_valid = i % 3 == 0;
    s.cspeed_kmh = s.cspeed_valid ? i % 50 : 0;
    s.inputs_valid = 1;
    for (int k = 0; k < 9; ++k) {
      // Input k shows bit k of i, so at i = 5 inputs 0 and 2 are high. The nine levels together
      // repeat only after 512 samples, which tells the columns apart.
      s.input_level[k] = static_cast<uint8_t>((i >> k) & 1);
      s.input_alarm_level[k] = static_cast<uint8_t>(k % 2);
    }
    // Input 0 has alarm level 0 and follows the lowest bit of i, so its name is set on even
    // samples and stays empty on odd ones.
    if (s.input_level[0] == s.input_alarm_level[0]) std::strcpy(s.input_names[0], "door");
    // Bit 1 is set while driving and bit 5 in every second block of 600 samples, so the two change
    // independently: i = 700 gives 2 + 32 = 34, i = 1600 gives 0 and i = 2000 gives 32.
    s.alarm_bits = static_cast<uint32_t>((driving ? 2u : 0u) | ((i / 600) % 2 ? 1u << 5 : 0u));
    s.bus_valid = i % 4 != 0;
    // Every fourth sample has no bus data, and its bus fields all stay zero. As multiples of four
    // never get here, the key position below takes only the values 1 to 3.
    if (s.bus_valid) {
      s.bus_unit_speed = static_cast<uint8_t>(i % 120);
      s.bus_tacho_link = 1;
      s.bus_brake = static_cast<uint8_t>(i % 2);
      s.bus_headlight = static_cast<uint8_t>((i / 2) % 2);
      s.bus_signal_left = static_cast<uint8_t>((i / 3) % 2);
      s.bus_signal_right = static_cast<uint8_t>((i / 5) % 2);
      s.bus_key_position = static_cast<uint8_t>(i % 4);
      s.bus_key_valid = 1;
      s.bus_odometer_valid = 1;
      // Reaches 299, more than a byte holds, so a reader that takes only the low byte would show a
      // different number.
      s.bus_speed = static_cast<uint16_t>(i % 300);
      s.bus_odometer_short = static_cast<uint16_t>(i / 10);
      s.bus_odometer = static_cast<uint32_t>(123456 + i / 10);
    }
    ok = bbk_writer_add_status(writer, &s, &error) == BBK_OK;
  }
  // 120 samples, 30 seconds apart, run from 07:00:00 to 07:59:30 and so span the same hour as the
  // status samples.
  for (int i = 0; ok && i < 120; ++i) {
    bbk_obd_t obd{};
    obd.time = TimeAt(7 * 3600 + 30 * i);
    obd.engine_rpm = static_cast<uint32_t>(800 + 17 * i);
    obd.speed = static_cast<uint32_t>(i % 90);
    obd.trip_distance = static_cast<uint32_t>(3 * i);
    obd.total_distance = static_cast<uint32_t>(900000 + i);
    // Falls from 80 to 51, as 119 / 4 is 29, and so stays positive for the unsigned cast.
    obd.fuel_level = static_cast<uint32_t>(80 - i / 4);
    obd.oil_pressure = static_cast<uint32_t>(300 + i);
    obd.intake_temperature_c = 15.5 + i % 3;
    obd.coolant_temperature_c = 70 + i % 20;
    obd.hand_brake = static_cast<uint8_t>(i % 2);
    obd.accelerator = static_cast<uint8_t>(i % 100);
    ok = bbk_writer_add_obd(writer, &obd, &error) == BBK_OK;
  }
  // Finishing is skipped once an earlier call has failed, while the close below runs either way so
  // that the writer is released.
  ok = ok && bbk_writer_finish(writer, &error) == BBK_OK;
  bbk_writer_close(writer);
  return ok || Fail("write", error);
}

// Writes no tab or line feed; the callers place the separators around it.
void PrintTime(const bbk_time_t& t) {
  std::printf("%04u-%02u-%02u %02u:%02u:%02u.%03u", t.year, t.month, t.day, t.hour, t.minute,
              t.second, t.millisecond);
}

// With names set, prints the column titles and ignores the record. The titles and the values are
// separate lists, so a column added or moved in one must be changed at the same place in the
// other.
void PrintStatus(const bbk_status_t& s, bool names) {
  if (names) {
    std::printf(
        "time\tposition_valid\tlatitude\tlongitude\tspeed\tcourse\tvoltage_valid\tvoltage"
        "\ttemperature_inside_valid\ttemperature_inside\ttemperature_outside_valid"
        "\ttemperature_outside\tgsensor_valid\tgsensor_x\tgsensor_y\tgsensor_z\tcspeed_valid"
        "\tcspeed\tcspeed_from_bus\tinputs_valid");
    // The titles count inputs from 1 and the arrays from 0: input_1 is input_level[0].
    for (int k = 1; k <= 9; ++k) std::printf("\tinput_%d\tinput_alarm_level_%d\tinput_name_%d", k, k, k);
    std::printf(
        "\talarm_bits\tbus_valid\tbus_unit_speed\tbus_tacho_link\tbus_brake\tbus_headlight"
        "\tbus_signal_left\tbus_signal_right\tbus_key_position\tbus_key_valid"
        "\tbus_odometer_valid\tbus_speed\tbus_odometer_short\tbus_odometer\n");
    return;
  }
  PrintTime(s.time);
  // Seventeen significant digits are enough to read a double back to the same value, so the
  // comparison needs no tolerance for the printing.
  std::printf("\t%d\t%.17g\t%.17g\t%.17g\t%.17g\t%d\t%.17g\t%d\t%.17g\t%d\t%.17g\t%d\t%.17g\t%.17g"
              "\t%.17g\t%d\t%.17g\t%d\t%d",
              s.position_valid, s.latitude_deg, s.longitude_deg, s.speed_kmh, s.course_deg,
              s.voltage_valid, s.voltage_v, s.temperature_inside_valid, s.temperature_inside_c,
              s.temperature_outside_valid, s.temperature_outside_c, s.gsensor_valid,
              s.gsensor_x_g, s.gsensor_y_g, s.gsensor_z_g, s.cspeed_valid, s.cspeed_kmh,
              s.cspeed_from_bus, s.inputs_valid);
  for (int k = 0; k < 9; ++k) {
    // The precision ends the name after 16 characters even if no NUL has come by then.
    std::printf("\t%u\t%u\t%.16s", s.input_level[k], s.input_alarm_level[k], s.input_names[k]);
  }
  std::printf("\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\n", s.alarm_bits,
              s.bus_valid, s.bus_unit_speed, s.bus_tacho_link, s.bus_brake, s.bus_headlight,
              s.bus_signal_left, s.bus_signal_right, s.bus_key_position, s.bus_key_valid,
              s.bus_odometer_valid, s.bus_speed, s.bus_odometer_short, s.bus_odometer);
}

void PrintAlarm(const bbk_alarm_t& a, bool names) {
  if (names) {
    std::printf("start\tend\ttext\ttype\tbj\tch\tstep\n");
    return;
  }
  PrintTime(a.start);
  std::printf("\t");
  PrintTime(a.end);
  std::printf("\t%.128s\t%u\t%u\t%u\t%u\n", a.text, a.type, a.bj, a.ch, a.step);
}

// The two temperatures are the only floating-point columns. Their places in the format must keep
// matching the argument list, which printf does not convert.
void PrintObd(const bbk_obd_t& o, bool names) {
  if (names) {
    std::printf(
        "time\tengine_rpm\tspeed\ttrip_distance\ttotal_distance\tfuel_level\tfuel_consumption"
        "\taverage_fuel_consumption\ttotal_fuel_used\tintake_pressure\toil_pressure"
        "\trail_pressure\trail_pressure_target\tmain_injection_duration\tinjection_duration_1"
        "\tintake_temperature\tcoolant_temperature\thand_brake\tfoot_brake\taccelerator\n");
    return;
  }
  PrintTime(o.time);
  std::printf("\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%u\t%.17g\t%.17g\t%u\t%u\t%u\n",
              o.engine_rpm, o.speed, o.trip_distance, o.total_distance, o.fuel_level,
              o.fuel_consumption, o.average_fuel_consumption, o.total_fuel_used,
              o.intake_pressure, o.oil_pressure, o.rail_pressure, o.rail_pressure_target,
              o.main_injection_duration, o.injection_duration_1, o.intake_temperature_c,
              o.coolant_temperature_c, o.hand_brake, o.foot_brake, o.accelerator);
}

// R ties the reading function and the printer to one record type at compile time. The family
// number is a plain int, so the caller must pass the one that belongs to next.
template <typename R>
bool DumpFamily(const bbk_file_t* file, int family, int (*next)(bbk_cursor_t*, R*, bbk_error_t*),
                void (*print)(const R&, bool)) {
  bbk_error_t error;
  bbk_cursor_t* cursor = nullptr;
  if (bbk_cursor_open(file, family, nullptr, nullptr, &cursor, &error) != BBK_OK) {
    return Fail("cursor", error);
  }
  // The titles come out before the first read, so a family without records still gives a table
  // with its header.
  print(R{}, true);
  R record{};
  // One record is reused for all rows. The loop ends on any code but BBK_OK, and only after the
  // cursor is closed is the normal end, BBK_DONE, told apart from an error.
  int code;
  while ((code = next(cursor, &record, &error)) == BBK_OK) print(record, false);
  bbk_cursor_close(cursor);
  return code == BBK_DONE || Fail("next", error);
}

bool DumpTrips(const bbk_file_t* file) {
  bbk_error_t error;
  bbk_analysis_t* analysis = nullptr;
  if (bbk_analyze_file(file, nullptr, &analysis, &error) != BBK_OK) return Fail("analyze", error);
  // Printed only once the analysis has succeeded, so a failure leaves standard output empty.
  std::printf("start_key_s\tend_key_s\tdistance_m\tduration_s\tidle_s\tmax_speed_kmh"
              "\tavg_speed_kmh\tfirst_sample\tlast_sample\n");
  for (size_t i = 0; i < bbk_analysis_trip_count(analysis); ++i) {
    bbk_trip_t t;
    bbk_analysis_trip(analysis, i, &t, &error);
    // The casts make the arguments fit %lld whatever integer type the fields have.
    std::printf("%lld\t%lld\t%.17g\t%lld\t%lld\t%.17g\t%.17g\t%zu\t%zu\n",
                static_cast<long long>(t.start.time_key_s),
                static_cast<long long>(t.end.time_key_s), t.distance_m,
                static_cast<long long>(t.duration_s), static_cast<long long>(t.idle_s),
                t.max_speed_kmh, t.avg_speed_kmh, t.first_sample, t.last_sample);
  }
  bbk_analysis_free(analysis);
  return true;
}

bool Dump(const char* path, const std::string& family) {
  bbk_error_t error;
  bbk_file_t* file = nullptr;
  if (bbk_file_open(path, &file, &error) != BBK_OK) return Fail("open", error);
  // Stays false for an unknown family, which thus fails like a read error but still passes the
  // close below.
  bool ok = false;
  if (family == "status") {
    ok = DumpFamily<bbk_status_t>(file, BBK_RECORDS_STATUS, bbk_cursor_next_status, PrintStatus);
  } else if (family == "alarms") {
    ok = DumpFamily<bbk_alarm_t>(file, BBK_RECORDS_ALARM, bbk_cursor_next_alarm, PrintAlarm);
  } else if (family == "obd") {
    ok = DumpFamily<bbk_obd_t>(file, BBK_RECORDS_OBD, bbk_cursor_next_obd, PrintObd);
  } else if (family == "trips") {
    ok = DumpTrips(file);
  } else {
    std::fprintf(stderr, "reference_day: unknown family %s\n", family.c_str());
  }
  bbk_file_close(file);
  return ok;
}

}  // namespace

// Exits with 0 on success, 1 when writing or dumping fails, and 2 when the arguments fit neither
// form.
int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "write") == 0) return WriteDay(argv[2]) ? 0 : 1;
  if (argc == 4 && std::strcmp(argv[1], "dump") == 0) return Dump(argv[2], argv[3]) ? 0 : 1;
  std::fprintf(stderr, "usage: reference_day write PATH | dump PATH FAMILY\n");
  return 2;
}
