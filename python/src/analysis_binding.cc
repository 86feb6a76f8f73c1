// bbkconv._bbkconv.Analysis: the analysis of a file's day with the host's
// thresholds, and its results as columns.
#include <pybind11/pybind11.h>

#include <string>
#include <vector>

#include <bbkconv/bbk_analytics.h>

#include "bindings.h"
#include "columns.h"
#include "handles.h"
#include "native_error.h"
#include "native_file.h"
#include "record_fields.h"

namespace py = pybind11;

namespace bbkconv_python {
namespace {

// Runs the C analysis on an open file and hands its results to Python as dicts of columns. Analyze
// copies the Python options into a C struct, calls bbk_analyze_file and wraps the result in a
// NativeAnalysis, which owns it from then on. Each bound method then goes through ItemColumns,
// which pairs a field table with the C count and item functions of one result type. Nothing is
// cached, so every method call copies the items again and builds new columns.
class NativeAnalysis {
 public:
  explicit NativeAnalysis(AnalysisPtr analysis) : analysis_(std::move(analysis)) {}
  // Lends the pointer without giving up ownership; it must not be used after this object is gone.
  const bbk_analysis_t* get() const { return analysis_.get(); }

 private:
  AnalysisPtr analysis_;
};

// Sets one option from a keyword; false for a name that is no option.
bool SetOption(const std::string& name, const py::handle& value, std::string* zone,
               bbk_analysis_options_t* options) {
  // Each cast throws py::cast_error for a value that does not fit, which Analyze turns into a
  // TypeError naming the option. The int32_t options refuse a float, even 60.0, and an int beyond
  // 32 bits; the double options also take an int.
  if (name == "clean_positions") {
    options->clean_positions = value.cast<bool>() ? 1 : 0;
  } else if (name == "max_jump_speed_kmh") {
    options->max_jump_speed_kmh = value.cast<double>();
  } else if (name == "min_segment_m") {
    options->min_segment_m = value.cast<double>();
  } else if (name == "moving_speed_kmh") {
    options->moving_speed_kmh = value.cast<double>();
  } else if (name == "min_trip_duration_s") {
    options->min_trip_duration_s = value.cast<int32_t>();
  } else if (name == "min_trip_distance_m") {
    options->min_trip_distance_m = value.cast<double>();
  } else if (name == "min_stop_duration_s") {
    options->min_stop_duration_s = value.cast<int32_t>();
  } else if (name == "max_gap_s") {
    options->max_gap_s = value.cast<int32_t>();
  } else if (name == "min_idle_s") {
    options->min_idle_s = value.cast<int32_t>();
  } else if (name == "max_idle_gap_s") {
    options->max_idle_gap_s = value.cast<int32_t>();
  } else if (name == "max_sample_interval_s") {
    options->max_sample_interval_s = value.cast<int32_t>();
  } else if (name == "clock_utc_offset_s") {
    options->clock_utc_offset_s = value.cast<int32_t>();
  } else if (name == "day_utc_offset_s") {
    options->day_utc_offset_s = value.cast<int32_t>();
  } else if (name == "time_zone") {
    // None counts as a known option but leaves day_time_zone as the initializer set it.
    if (value.is_none()) return true;
    *zone = value.cast<std::string>();
    // The struct only borrows these characters, so the string behind zone must stay alive and
    // unchanged until the C call returns. That is why Analyze owns it and passes it in.
    options->day_time_zone = zone->c_str();
  } else {
    return false;
  }
  return true;
}

NativeAnalysis Analyze(const NativeFile& native, const py::dict& keywords) {
  // This reference keeps the C file open while the GIL is released below, even if another thread
  // closes the Python object meanwhile.
  const auto file = native.Handle();
  // The initializer must come before the loop: an option the caller leaves out keeps its value
  // from here.
  bbk_analysis_options_t options = BBK_ANALYSIS_OPTIONS_INIT;
  std::string zone;
  for (const auto& item : keywords) {
    const std::string name = item.first.cast<std::string>();
    try {
      if (!SetOption(name, item.second, &zone, &options)) {
        // The handler below catches only cast_error, so this type_error passes through it with its
        // own message.
        throw py::type_error("unknown analysis option '" + name + "'");
      }
    } catch (const py::cast_error&) {
      throw py::type_error("analysis option '" + name + "' has a value of the wrong type");
    }
  }
  bbk_error_t error;
  bbk_analysis_t* analysis = nullptr;
  int code;
  {
    // From here the call uses only C++ copies of the options, so no Python object is touched
    // without the GIL.
    py::gil_scoped_release release;
    code = bbk_analyze_file(file.get(), &options, &analysis, &error);
  }
  Check(code, error);
  return NativeAnalysis(AnalysisPtr(analysis));
}

// R is deduced from the item function, but nothing ties it to fields: the table must describe the
// same struct, or the offsets would read the wrong bytes.
template <typename R>
py::dict ItemColumns(const bbk_analysis_t* analysis, const std::vector<Field>& fields,
                     size_t (*count)(const bbk_analysis_t*),
                     int (*item)(const bbk_analysis_t*, size_t, R*, bbk_error_t*)) {
  std::vector<R> items;
  {
    // If Check throws inside this block, unwinding takes the GIL back before the exception reaches
    // Python.
    py::gil_scoped_release release;
    items.resize(count(analysis));
    for (size_t i = 0; i < items.size(); ++i) {
      bbk_error_t error;
      Check(item(analysis, i, &items[i], &error), error);
    }
  }
  // Building the dict needs the GIL, hence this call stands after the block. The columns hold
  // copies, so items may go when it returns.
  return RecordsToColumns(fields, reinterpret_cast<const uint8_t*>(items.data()), items.size(),
                          sizeof(R));
}

}  // namespace

// The class has no Python constructor, so an Analysis comes only from analyze(). That function
// takes a NativeFile, which BindFile has to register before a call can convert its argument.
void BindAnalysis(py::module_& module) {
  py::class_<NativeAnalysis>(module, "Analysis")
      .def("trips",
           [](const NativeAnalysis& a) {
             return ItemColumns(a.get(), TripFields(), bbk_analysis_trip_count, bbk_analysis_trip);
           })
      .def("stops",
           [](const NativeAnalysis& a) {
             return ItemColumns(a.get(), StopFields(), bbk_analysis_stop_count, bbk_analysis_stop);
           })
      .def("days",
           [](const NativeAnalysis& a) {
             return ItemColumns(a.get(), DayFields(), bbk_analysis_day_count, bbk_analysis_day);
           })
      .def("alarm_tallies",
           [](const NativeAnalysis& a) {
             return ItemColumns(a.get(), AlarmTallyFields(), bbk_analysis_alarm_tally_count,
                                bbk_analysis_alarm_tally);
           })
      .def("alarm_episodes",
           [](const NativeAnalysis& a) {
             return ItemColumns(a.get(), AlarmEpisodeFields(), bbk_analysis_alarm_episode_count,
                                bbk_analysis_alarm_episode);
           })
      .def("points", [](const NativeAnalysis& a) {
        return ItemColumns(a.get(), PointFields(), bbk_analysis_point_count, bbk_analysis_point);
      });
  // Neither argument has a default: a caller without options passes an empty dict.
  module.def("analyze", &Analyze, py::arg("file"), py::arg("options"));
}

}  // namespace bbkconv_python
