// bbkconv info: what a file holds, as text or as one JSON object per file.
#include <CLI/CLI.hpp>
#include <json/writer.h>

#include <cstdio>
#include <string>
#include <vector>

#include "records/time_text.h"
#include "tools/commands.h"
#include "tools/day_reader.h"
#include "tools/input_file.h"
#include "tools/text_escape.h"
#include "tools/track.h"

namespace bbkconv {
namespace tools {
namespace {

constexpr char kInfoFooter[] =
    "Example:\n  bbkconv info day.bbk\n  bbkconv info --json *.bbk";

const char* KindName(StreamKind kind) {
  switch (kind) {
    case StreamKind::kBbk: return "BBK";
    case StreamKind::kSv: return "SV";
    case StreamKind::kBwc: return "BWC";
    default: return "single";
  }
}

Json::Value Text(const std::string& text) { return Json::Value(ValidUtf8(text)); }

Json::Value Counts(const DayRecords& d, bool main) {
  Json::Value c(Json::objectValue);
  c["status"] = static_cast<Json::UInt64>(d.status.size());
  c["alarms"] = static_cast<Json::UInt64>(d.alarms.size());
  c["events"] = static_cast<Json::UInt64>(d.events.size());
  if (main) {
    c["obd"] = static_cast<Json::UInt64>(d.obd.size());
    c["transit"] = static_cast<Json::UInt64>(d.transit.size());
    c["car"] = static_cast<Json::UInt64>(d.car.size());
  }
  return c;
}

Json::Value Track(const std::vector<StatusRecord>& records) {
  const TrackFigures f = SummarizeTrack(records);
  Json::Value t(Json::objectValue);
  t["first"] = f.has_time ? Json::Value(FormatTimeText(f.first)) : Json::Value();
  t["last"] = f.has_time ? Json::Value(FormatTimeText(f.last)) : Json::Value();
  t["fixes"] = static_cast<Json::UInt64>(f.fixes);
  t["distance_km"] = f.distance_m / 1000.0;
  t["max_speed_kmh"] = f.max_speed;
  t["mean_speed_kmh"] = f.mean_speed;
  return t;
}

Json::Value Header(const BlackBoxFile& file) {
  Json::Value h(Json::objectValue);
  h["terid"] = Text(file.terid);
  h["cmp"] = Text(file.cmp);
  h["lce"] = Text(file.lce);
  h["dbv"] = Text(file.dbv);
  h["dmcu"] = Text(file.dmcu);
  h["date"] = Text(file.date);
  h["bwc"] = Text(file.bwc);
  h["st"] = file.st;
  h["et"] = file.et;
  Json::Value io(Json::arrayValue);
  for (const std::string& name : file.io) io.append(Text(name));
  h["io"] = io;
  return h;
}

// Everything info reports about one file; false with *error when a stream
// that holds records cannot be read.
bool Describe(const InputFile& input, const BlackBoxFile& file, const GlobalOptions& options,
              Json::Value* out, std::string* error) {
  Json::Value& d = *out;
  d["file"] = Text(input.name());
  d["version"] = Text(file.version);
  d["header"] = Header(file);
  d["storage_type"] = file.ziptype;
  const int32_t main = MainStreamIndex(file);
  DayRecords main_records;
  if (main >= 0 && !ReadMainStream(input.path(), input.name(), file, TimeWindow(), options,
                                   &main_records, error)) {
    return false;
  }
  Json::Value streams(Json::arrayValue);
  for (int32_t i = 0; i < file.directory().count(); ++i) {
    const StreamEntry& entry = file.directory().entry(i);
    Json::Value s(Json::objectValue);
    s["index"] = i;
    s["kind"] = static_cast<int32_t>(entry.kind);
    s["kind_name"] = KindName(entry.kind);
    s["bwc"] = Text(entry.camera_id);
    s["offset"] = entry.offset;
    s["stored_bytes"] = entry.stored_size;
    s["decoded_bytes"] = entry.decoded_size;
    s["ratio"] = entry.stored_size > 0
                     ? static_cast<double>(entry.decoded_size) / entry.stored_size
                     : 0.0;
    if (i == main) {
      s["records"] = Counts(main_records, true);
      s["track"] = Track(main_records.status);
    } else if (entry.kind == StreamKind::kSv) {
      Json::Value c(Json::objectValue);
      c["people"] = static_cast<Json::UInt64>(main_records.people.size());
      s["records"] = c;
    } else if (!entry.camera_id.empty()) {
      DayRecords camera;
      if (!ReadCameraStream(input.path(), input.name(), file, entry.camera_id, TimeWindow(),
                            options, &camera, error)) {
        return false;
      }
      s["records"] = Counts(camera, false);
      s["track"] = Track(camera.status);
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

void PrintText(const Json::Value& d, FILE* out) {
  const Json::Value& h = d["header"];
  std::fprintf(out, "%s\n  version %s, recorder %s, storage type %d\n", d["file"].asCString(),
               d["version"].asCString(), h["terid"].asCString(), d["storage_type"].asInt());
  std::string io;
  for (const Json::Value& name : h["io"]) io += (io.empty() ? "" : ",") + name.asString();
  std::fprintf(out, "  header: cmp=%s lce=%s dbv=%s dmcu=%s date=%s bwc=%s st=%d et=%d io=%s\n",
               h["cmp"].asCString(), h["lce"].asCString(), h["dbv"].asCString(),
               h["dmcu"].asCString(), h["date"].asCString(), h["bwc"].asCString(),
               h["st"].asInt(), h["et"].asInt(), io.c_str());
  for (const Json::Value& s : d["streams"]) {
    std::fprintf(out, "  stream %d: kind %d (%s)%s%s, %d bytes stored, %d decoded, ratio %s\n",
                 s["index"].asInt(), s["kind"].asInt(), s["kind_name"].asCString(),
                 s["bwc"].asString().empty() ? "" : ", camera ", s["bwc"].asCString(),
                 s["stored_bytes"].asInt(), s["decoded_bytes"].asInt(), Number(s["ratio"]).c_str());
    if (s.isMember("records")) {
      std::string counts;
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

int RunInfo(const InfoOptions& o, const GlobalOptions& global) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  int code = kExitSuccess;
  for (const std::string& name : o.files) {
    InputFile input;
    BlackBoxFile file;
    Json::Value description(Json::objectValue);
    std::string error;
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
  if (std::fflush(stdout) != 0) code = kExitFailure;
  return code;
}

}  // namespace

Command AddInfoCommand(CLI::App* root, const GlobalOptions* global) {
  auto options = std::make_shared<InfoOptions>();
  CLI::App* app = root->add_subcommand(
      "info", "Show the version, header texts, streams, record counts, times and track figures");
  app->add_option("FILE", options->files, "Black-box files ('-' for standard input)")
      ->required();
  app->add_flag("--json", options->json, "One JSON object per file, one per line");
  app->footer(kInfoFooter);
  return Command{app, [options, global] { return RunInfo(*options, *global); }};
}

}  // namespace tools
}  // namespace bbkconv
