#include "platform/debug_output.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace bbkconv {
namespace {

constexpr char kDebugVariable[] = "BBKCONV_DEBUG";

// The default sink, like a debugger output that nobody listens to.
void Discard(const char*) {}

void WriteToStandardError(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

// Standard error when BBKCONV_DEBUG is exactly "1", otherwise nothing.
DebugOutputHandler DefaultHandler() {
  const char* value = std::getenv(kDebugVariable);
  return value != nullptr && std::strcmp(value, "1") == 0 ? &WriteToStandardError : &Discard;
}

// Constant-initialised, so a line emitted before the load-time choice below
// finds a callable sink. The pointer always names a whole function: emitters
// and setters on other threads see the old sink or the new one.
std::atomic<DebugOutputHandler> g_handler{&Discard};

// Runs when the library loads. A handler that was set before keeps its place.
__attribute__((constructor)) void ChooseDefaultAtLoad() {
  DebugOutputHandler expected = &Discard;
  g_handler.compare_exchange_strong(expected, DefaultHandler(), std::memory_order_acq_rel);
}

}  // namespace

void EmitDebugOutput(const std::string& text) {
  g_handler.load(std::memory_order_acquire)(text.c_str());
}

void SetDebugOutput(DebugOutputHandler handler) {
  g_handler.store(handler != nullptr ? handler : DefaultHandler(), std::memory_order_release);
}

}  // namespace bbkconv
