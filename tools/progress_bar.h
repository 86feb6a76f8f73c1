// A progress bar on standard error, drawn from the percentage that a read
// export writes while it runs, for reads long enough to need one.
#ifndef BBKCONV_TOOLS_PROGRESS_BAR_H_
#define BBKCONV_TOOLS_PROGRESS_BAR_H_

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "diagnostics.h"

namespace bbkconv {
namespace tools {

// While it lives, a helper thread redraws the bar from value() a few times a
// second, when standard error is a terminal and the options allow it; the
// bar is erased when the object goes away. Otherwise it draws nothing.
class ProgressBar {
 public:
  ProgressBar(const GlobalOptions& options, std::string label);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  // The percentage the library writes; valid while the object lives.
  int32_t* value() { return &value_; }

 private:
  void Run();
  void Draw(int32_t percent) const;

  std::string label_;
  int32_t value_ = 0;
  std::atomic<bool> done_{false};
  std::thread thread_;
};

}  // namespace tools
}  // namespace bbkconv

#endif  // BBKCONV_TOOLS_PROGRESS_BAR_H_
