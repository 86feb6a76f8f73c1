#include "platform/debug_output.h"

#include <atomic>
#include <cstdio>

#include "bbkconv/debug_output.h"

namespace bbkconv {
namespace {

void WriteToStandardError(const char* text) {
  std::fputs(text, stderr);
  std::fflush(stderr);
}

std::atomic<DebugOutputHandler> g_handler{&WriteToStandardError};

}  // namespace

void EmitDebugOutput(const std::string& text) {
  g_handler.load(std::memory_order_acquire)(text.c_str());
}

}  // namespace bbkconv

BBKCONV_API void SetDebugOutputHandler(DebugOutputHandler handler) {
  bbkconv::g_handler.store(handler != nullptr ? handler : &bbkconv::WriteToStandardError,
                           std::memory_order_release);
}
