// bbkconv info: what a file holds, as text or as one JSON object per file.
#include <json/writer.h>
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "day_reader.h"
#include "input_file.h"
#include "main_stream_cursor.h"
#include "output_file.h"
#include "text_escape.h"
#include "time_text.h"
#include "track.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kInfoFooter[] = "Example:\n  bbkconv info day.bbk\n  bbkconv info --json *.bbk";

// Any kind without a name of its own shows as "single".
const char* KindName(int32_t kind) {
  switch (kind) {
    case kStreamKindBbk: return "BBK";
    case kStreamKindSv: return "SV";
    case kStreamKindBwc: return "BWC";
    default: return "single";
  }
}

// Texts from the file may hold any bytes, while the JSON output passes UTF-8 through unescaped; so
// they are made valid here.
Json::Value Text(const std::string& text) { return Json::Value(ValidUtf8(text)); }

// The record counts and track figures of one stream.
struct StreamFigures {
  uint64_t status = 0;
  uint64_t alarms = 0;
  uint64_t events = 0;
  uint64_t obd = 0;
  uint64_t transit = 0;
  uint64_t car = 0;
  uint64_t people = 0;
  TrackFigures track;
};

// The counterpart of StreamFiguresOf for records already in memory. Both must fill the same
// fields, or a file's report would depend on the way it was read.
StreamFigures FiguresOf(const DayRecords& d) {
  StreamFigures f;
  f.status = d.status.size();
  f.alarms = d.alarms.size();
  f.events = d.events.size();
  f.obd = d.obd.size();
  f.transit = d.transit.size();
  f.car = d.car.size();
  f.people = d.people.size();
  f.track = SummarizeTrack(d.status);
  return f;
}

// The main stream's figures gathered as the cursors hand the records out,
// so that the day's records are never held.
bool StreamFiguresOf(const InputFile& input, const DayFile& file, const GlobalOptions& options,
                     StreamFigures* f, std::string* error) {
  std::vector<BwcEventRecord> events;
  TrackSummer summer;
  // Runs once for each status record the cursor hands out; the summer takes the record in at once,
  // so nothing needs to be kept.
  const auto visit = [&](const StatusRecord& r) {
    ++f->status;
    summer.Add(r);
  };
  MainStreamCounts counts;
  // The steps stop at the first that fails, which leaves its message in *error. The figures below
  // are copied either way, so after false *f is incomplete and the caller must drop it, as
  // Describe does.
  const bool read =
      CheckMainStream(input.name(), file, TimeWindow(), &events, error) &&
      VisitMainStatus(input.name(), file, TimeWindow(), options, visit, error, &counts) &&
      CountRecords(input.name(), file, BBK_RECORDS_PERSONNEL, &f->people, error);
  // VisitMainStatus fills these counts as it goes, so they can be read only after it has returned.
  f->alarms = counts.alarms;
  f->obd = counts.obd;
  f->transit = counts.transit;
  f->car = counts.car;
  f->events = events.size();
  f->track = summer.Figures();
  return read;
}

// With main false, the obd, transit and car keys are left out rather than shown as zero. The
// people count is in neither form; Describe puts it under the SV stream.
Json::Value Counts(const StreamFigures& f, bool main) {
  Json::Value c(Json::objectValue);
  c["status"] = static_cast<Json::UInt64>(f.status);
  c["alarms"] = static_cast<Json::UInt64>(f.alarms);
  c["events"] = static_cast<Json::UInt64>(f.events);
  if (main) {
    c["obd"] = static_cast<Json::UInt64>(f.obd);
    c["transit"] = static_cast<Json::UInt64>(f.transit);
    c["car"] = static_cast<Json::UInt64>(f.car);
  }
  return c;
}

// Without a time both ends are null together, which lets PrintText test "first" alone. The
// distance turns from metres to kilometres: 12345 becomes 12.345.
Json::Value Track(const TrackFigures& f) {
  Json::Value t(Json::objectValue);
  t["first"] = f.has_time ? Json::Value(FormatTimeText(f.first)) : Json::Value();
  t["last"] = f.has_time ? Json::Value(FormatTimeText(f.last)) : Json::Value();
  t["fixes"] = static_cast<Json::UInt64>(f.fixes);
  t["distance_km"] = f.distance_m / 1000.0;
  t["max_speed_kmh"] = f.max_speed;
  t["mean_speed_kmh"] = f.mean_speed;
  return t;
}

Json::Value Header(const bbk_header_t& header) {
  Json::Value h(Json::objectValue);
  h["terid"] = Text(header.terminal_id);
  h["cmp"] = Text(header.device_cmp);
  h["lce"] = Text(header.device_lce);
  h["dbv"] = Text(header.device_dbv);
  h["dmcu"] = Text(header.device_dmcu);
  h["date"] = Text(header.date);
  // The reader takes no camera id from a file's header; the key keeps its
  // place in the output.
  h["bwc"] = Text("");
  h["st"] = header.start_time_key;
  h["et"] = header.end_time_key;
  Json::Value io(Json::arrayValue);
  // Unnamed inputs are kept as empty strings, so a name's place in the array is still its input's
  // number.
  for (const char* name : header.input_names) io.append(Text(name));
  h["io"] = io;
  return h;
}

// Everything info reports about one file; false with *error when a stream
// that holds records cannot be read.
bool Describe(const InputFile& input, const DayFile& file, const GlobalOptions& options,
              Json::Value* out, std::string* error) {
  Json::Value& d = *out;
  d["file"] = Text(input.name());
  d["version"] = Text(file.header().format_version);
  d["header"] = Header(file.header());
  d["storage_type"] = file.stream(0).storage_type;
  // A negative index means there is no main stream; main_figures then stays at zero and no stream
  // matches it in the loop below.
  const int32_t main = MainStreamIndex(file);
  StreamFigures main_figures;
  // Two ways to the same figures: cursors where they can read the stream, which avoids holding the
  // day's records, and otherwise a full read. The records of the full read live only in that
  // branch, so they are freed before any camera stream is loaded.
  if (main >= 0 && CursorsReadMainStream(file, options)) {
    if (!StreamFiguresOf(input, file, options, &main_figures, error)) return false;
  } else if (main >= 0) {
    DayRecords records;
    if (!ReadMainStream(input.path(), input.name(), file, TimeWindow(), options, &records, error)) {
      return false;
    }
    main_figures = FiguresOf(records);
  }
  Json::Value streams(Json::arrayValue);
  for (int32_t i = 0; i < file.stream_count(); ++i) {
    const bbk_stream_info_t& info = file.stream(i);
    Json::Value s(Json::objectValue);
    s["index"] = i;
    s["kind"] = info.kind;
    s["kind_name"] = KindName(info.kind);
    s["bwc"] = Text(info.camera_id);
    s["offset"] = static_cast<Json::Int>(info.file_offset);
    s["stored_bytes"] = static_cast<Json::Int>(info.stored_size);
    s["decoded_bytes"] = static_cast<Json::Int>(info.decoded_size);
    // Decoded over stored: 200 bytes that decode to 1000 give 5.0. An empty stream gets 0.0, as a
    // division by zero has no JSON number.
    s["ratio"] = info.stored_size > 0 ? static_cast<double>(info.decoded_size) /
                                            static_cast<double>(info.stored_size)
                                      : 0.0;
    // What a stream reports depends on its role. The main stream has all counts and a track, the
    // SV stream only its people, and a stream with a camera id is read here for its own counts and
    // track. Any other stream gets neither "records" nor "track", so readers must test for those
    // keys.
    if (i == main) {
      s["records"] = Counts(main_figures, true);
      s["track"] = Track(main_figures.track);
    } else if (info.kind == kStreamKindSv) {
      Json::Value c(Json::objectValue);
      // People are gathered together with the main stream's figures, which is why those must be
      // complete before this loop starts.
      c["people"] = static_cast<Json::UInt64>(main_figures.people);
      s["records"] = c;
    } else if (!file.camera_id(i).empty()) {
      // Declared inside the loop so that one camera's records are released before the next
      // camera's are read.
      DayRecords camera;
      if (!ReadCameraStream(input.path(), input.name(), file, file.camera_id(i), TimeWindow(),
                            options, &camera, error)) {
        return false;
      }
      const StreamFigures figures = FiguresOf(camera);
      s["records"] = Counts(figures, false);
      s["track"] = Track(figures.track);
    }
    streams.append(s);
  }
  d["streams"] = streams;
  return true;
}

std::string Number(const Json::Value& v) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f", v.asDouble());
  return text;
}

// Prints from the same tree that --json writes, so the two forms cannot disagree. The keys here
// must match those set by Describe, Header, Counts and Track: a missing key reads as null, and
// asCString accepts only strings.
void PrintText(const Json::Value& d, FILE* out) {
  const Json::Value& h = d["header"];
  std::fprintf(out, "%s\n  version %s, recorder %s, storage type %d\n", d["file"].asCString(),
               d["version"].asCString(), h["terid"].asCString(), d["storage_type"].asInt());
  std::string io;
  for (const Json::Value& name : h["io"]) io += (io.empty() ? "" : ",") + name.asString();
  std::fprintf(out, "  header: cmp=%s lce=%s dbv=%s dmcu=%s date=%s bwc=%s st=%d et=%d io=%s\n",
               h["cmp"].asCString(), h["lce"].asCString(), h["dbv"].asCString(),
               h["dmcu"].asCString(), h["date"].asCString(), h["bwc"].asCString(), h["st"].asInt(),
               h["et"].asInt(), io.c_str());
  for (const Json::Value& s : d["streams"]) {
    std::fprintf(out, "  stream %d: kind %d (%s)%s%s, %d bytes stored, %d decoded, ratio %s\n",
                 s["index"].asInt(), s["kind"].asInt(), s["kind_name"].asCString(),
                 s["bwc"].asString().empty() ? "" : ", camera ", s["bwc"].asCString(),
                 s["stored_bytes"].asInt(), s["decoded_bytes"].asInt(), Number(s["ratio"]).c_str());
    if (s.isMember("records")) {
      std::string counts;
      // jsoncpp returns the names sorted, so the text runs by alphabet and not in the order Counts
      // set them, for example "alarms 2, events 5, status 900" for a camera.
      for (const std::string& key : s["records"].getMemberNames()) {
        counts += (counts.empty() ? "" : ", ") + key + " " + s["records"][key].asString();
      }
      std::fprintf(out, "    records: %s\n", counts.c_str());
    }
    if (s.isMember("track")) {
      const Json::Value& t = s["track"];
      if (!t["first"].isNull()) {
        std::fprintf(out, "    time: %s to %s\n", t["first"].asCString(), t["last"].asCString());
      }
      // The count of fixes is 64 bits wide; printing it as a string avoids a format that varies by
      // platform.
      std::fprintf(out, "    track: %s fixes, %.3f km, max %s km/h, mean %s km/h\n",
                   t["fixes"].asString().c_str(), t["distance_km"].asDouble(),
                   Number(t["max_speed_kmh"]).c_str(), Number(t["mean_speed_kmh"]).c_str());
    }
  }
}

struct InfoOptions {
  std::vector<std::string> files;
  bool json = false;
};

// Files are independent: one that fails is complained about and skipped, the rest are still shown,
// and the exit code remembers the failure.
int RunInfo(const InfoOptions& o, const GlobalOptions& global) {
  Json::StreamWriterBuilder builder;
  // An empty indentation keeps each object on a single line, as --json promises.
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  int code = kExitSuccess;
  for (const std::string& name : o.files) {
    // Fresh objects for each file. The input must outlive the reading, because a path for standard
    // input works only while its scratch file is open.
    InputFile input;
    DayFile file;
    Json::Value description(Json::objectValue);
    std::string error;
    // Each step needs the one before it, and the first failure sets the message. Printing waits
    // until the whole description stands, so a file that fails leaves no partial output.
    if (!input.Open(name, &error) || !LoadDirectory(input.path(), input.name(), &file, &error) ||
        !Describe(input, file, global, &description, &error)) {
      Complain(error);
      code = kExitFailure;
      continue;
    }
    if (o.json) {
      std::fprintf(stdout, "%s\n", Json::writeString(builder, description).c_str());
    } else {
      PrintText(description, stdout);
    }
  }
  std::string failure;
  // The prints above are not checked one by one; a full disk or closed pipe shows here and turns
  // the exit code into a failure.
  if (!FlushStandardOutput(&failure)) {
    Complain(failure);
    code = kExitFailure;
  }
  return code;
}

}  // namespace

Command AddInfoCommand(CLI::App* root, const GlobalOptions* global) {
  // CLI11 writes into these options when it parses, after this function has returned, so the
  // closure shares their ownership. global is captured as a bare pointer and read only when the
  // command runs: it must outlive the command.
  auto options = std::make_shared<InfoOptions>();
  CLI::App* app = root->add_subcommand(
      "info", "Show the version, header texts, streams, record counts, times and track figures");
  app->add_option("FILE", options->files, "Black-box files ('-' for standard input)")->required();
  app->add_flag("--json", options->json, "One JSON object per file, one per line");
  app->footer(kInfoFooter);
  return Command{app, [options, global] { return RunInfo(*options, *global); }};
}

}  // namespace tools
}  // namespace bbkconv
