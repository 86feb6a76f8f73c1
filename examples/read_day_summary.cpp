// A small C++ host of bbk.hpp: opens a day file, lists its streams and
// prints a summary of every record family it holds: how many records, the
// first and last time, and the highest speed of the samples.
//
//   read_day_summary_cpp FILE
#include <bbkconv/bbk.hpp>

#include <cstdio>
#include <string>

namespace {

// The braces in unsigned{...} make the compiler reject a field type that would narrow, while still
// giving %u the unsigned int it reads.
std::string TimeText(const bbk_time_t& t) {
  char text[48];  // room for any field values
  std::snprintf(text, sizeof(text), "%04u-%02u-%02u %02u:%02u:%02u", unsigned{t.year},
                unsigned{t.month}, unsigned{t.day}, unsigned{t.hour}, unsigned{t.minute},
                unsigned{t.second});
  return text;
}

// What a family's records add up to.
struct Summary {
  long count = 0;
  bbk_time_t first{};
  bbk_time_t last{};
  double max_speed_kmh = 0.0;

  // The post-increment lets only the first call see 0 and set first. last is replaced on each
  // call, so both follow the order in which records arrive, not the order of their times.
  void Add(const bbk_time_t& time, double speed_kmh) {
    if (count++ == 0) first = time;
    last = time;
    if (speed_kmh > max_speed_kmh) max_speed_kmh = speed_kmh;
  }
  // An empty summary prints just "0 records": its times are still all zero and would read as a
  // date of 0000-00-00.
  void Print(const std::string& family, bool with_speed) const {
    std::printf("%s: %ld records", family.c_str(), count);
    if (count > 0) {
      std::printf(", first %s, last %s", TimeText(first).c_str(), TimeText(last).c_str());
      if (with_speed) std::printf(", max speed %.0f km/h", max_speed_kmh);
    }
    std::printf("\n");
  }
};

// Sums the records of cursor, each with its time and speed (0 when the
// family has none); a file without the family is an empty summary.
template <typename OpenCursor, typename TimeOf, typename SpeedOf>
Summary Summarise(OpenCursor open, TimeOf time_of, SpeedOf speed_of) {
  Summary summary;
  try {
    // open() is called inside the try because a missing family may be reported as soon as it is
    // opened. The range it returns is kept alive by the loop until the last record is read.
    for (const auto& record : open()) summary.Add(time_of(record), speed_of(record));
  } catch (const bbk::Error& error) {
    // Only BBK_ENOTFOUND counts as an empty family. Any other error goes on to the handler in main
    // and ends the program with 1.
    if (error.code() != BBK_ENOTFOUND) throw;
  }
  return summary;
}

void PrintStreams(const bbk::File& file) {
  const bbk_header_t header = file.header();
  std::printf("version %s, terminal %s, %d stream(s)\n", header.format_version, header.terminal_id,
              static_cast<int>(header.stream_count));
  // The streams are walked without an index, so the number to print is counted alongside, from 0.
  int index = 0;
  for (const bbk_stream_info_t& stream : file.streams()) {
    std::printf("stream %d: kind %d, camera \"%s\", offset %lld, %lld bytes stored, %lld decoded\n",
                index++, static_cast<int>(stream.kind), stream.camera_id,
                static_cast<long long>(stream.file_offset),
                static_cast<long long>(stream.stored_size),
                static_cast<long long>(stream.decoded_size));
  }
}

// Runs one Summarise per family; the lambdas supply what differs, namely how to open the family
// and where a record keeps its time and speed. Families without a speed pass no_speed and print
// with with_speed false, so that the constant 0 never shows as a measured maximum.
void PrintFamilies(const bbk::File& file) {
  const auto no_speed = [](const auto&) { return 0.0; };
  Summarise([&] { return file.status(); }, [](const bbk_status_t& s) { return s.time; },
            [](const bbk_status_t& s) { return s.speed_kmh; })
      .Print("status", true);
  // An alarm has a start rather than a single time, so first and last here are both start times.
  Summarise([&] { return file.alarms(); }, [](const bbk_alarm_t& a) { return a.start; }, no_speed)
      .Print("alarms", false);
  Summarise([&] { return file.transit_bus(); }, [](const bbk_transit_bus_t& t) { return t.time; },
            no_speed)
      .Print("transit bus", false);
  Summarise([&] { return file.car_bus(); }, [](const bbk_car_bus_t& c) { return c.time; }, no_speed)
      .Print("car bus", false);
  Summarise([&] { return file.obd(); }, [](const bbk_obd_t& o) { return o.time; }, no_speed)
      .Print("obd", false);
  Summarise([&] { return file.personnel(); }, [](const bbk_personnel_t& p) { return p.time; },
            no_speed)
      .Print("personnel", false);
  // The camera families are opened by camera id, so the three summaries repeat for each id the
  // file lists. The lambdas hold camera by reference, which is sound because Summarise finishes
  // with them before the loop moves on.
  for (const std::string& camera : file.cameras()) {
    Summarise([&] { return file.camera_status(camera); },
              [](const bbk_camera_status_t& s) { return s.time; },
              [](const bbk_camera_status_t& s) { return s.speed_kmh; })
        .Print("camera " + camera + " status", true);
    Summarise([&] { return file.camera_events(camera); },
              [](const bbk_camera_event_t& e) { return e.time; }, no_speed)
        .Print("camera " + camera + " events", false);
    Summarise([&] { return file.camera_alarms(camera); },
              [](const bbk_alarm_t& a) { return a.start; }, no_speed)
        .Print("camera " + camera + " alarms", false);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: read_day_summary_cpp FILE\n");
    return 2;
  }
  // A bbk::Error from opening or from either printing step ends up in one handler. What was
  // printed before it stays on stdout, and the exit code is 1, against 2 for wrong usage.
  try {
    const bbk::File file = bbk::File::open(argv[1]);
    PrintStreams(file);
    PrintFamilies(file);
  } catch (const bbk::Error& error) {
    std::fprintf(stderr, "%s: %s\n", bbk_code_string(error.code()), error.what());
    return 1;
  }
  return 0;
}
