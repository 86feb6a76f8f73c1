// Installs the process-wide crash reporter when the shared library loads and
// uninstalls it when the library unloads. Only the shared library holds this
// object, so programs that link the core directly install nothing.
#include "crash/crash_reporter.h"

namespace {

bbkconv::CrashReporter g_crash_reporter;

}  // namespace
