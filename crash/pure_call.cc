// The library's own handler for calls of pure virtual functions: it names the
// event on the debugger output and throws int 1, which a caller may catch.
#include "platform/debug_output.h"

namespace {

constexpr char kPureCallMessage[] = "ExceptionReport: In _purecall_handler.";

}  // namespace

extern "C" void __cxa_pure_virtual() {
  bbkconv::EmitDebugOutput(kPureCallMessage);
  throw 1;
}
