#include "progress_bar.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace bbkconv {
namespace tools {
namespace {

constexpr int kBarWidth = 40;
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

}  // namespace

ProgressBar::ProgressBar(const GlobalOptions& options, std::string label)
    : label_(std::move(label)) {
  if (options.quiet || isatty(STDERR_FILENO) == 0) return;
  thread_ = std::thread([this] { Run(); });
}

ProgressBar::~ProgressBar() {
  if (!thread_.joinable()) return;
  done_ = true;
  thread_.join();
  std::fputs("\r\033[K", stderr);
}

void ProgressBar::Run() {
  while (!done_) {
    // The library writes the value on the reading thread; a relaxed load of
    // an aligned 32-bit word sees either the old or the new percentage.
    Draw(__atomic_load_n(&value_, __ATOMIC_RELAXED));
    std::this_thread::sleep_for(kRedrawInterval);
  }
}

void ProgressBar::Draw(int32_t percent) const {
  if (percent < 0) percent = 0;
  if (percent > 100) percent = 100;
  const int filled = percent * kBarWidth / 100;
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(kBarWidth - filled), '.');
  std::fprintf(stderr, "\r%s [%s] %3d%%", label_.c_str(), bar.c_str(), static_cast<int>(percent));
  std::fflush(stderr);
}

}  // namespace tools
}  // namespace bbkconv
