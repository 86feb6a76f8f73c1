// A host program for the crash tests that has its own SIGSEGV handler before
// it loads the library at run time.
//   crash_dlopen_host <library> loaded | unloaded
// The host handler ends the process with exit status 7.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr int kHostHandlerStatus = 7;
int* volatile g_null = nullptr;

void HostHandler(int) { _exit(kHostHandlerStatus); }

}  // namespace

extern "C"  // The sanitizers would stop the write before it faults.
    __attribute__((noinline, no_sanitize("undefined", "address"))) void
    CrashByNullWrite() {
  *g_null = 1;
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  struct sigaction host {};
  host.sa_handler = &HostHandler;
  sigaction(SIGSEGV, &host, nullptr);
  void* library = dlopen(argv[1], RTLD_NOW);
  if (library == nullptr) return 3;
  if (std::strcmp(argv[2], "unloaded") == 0 && dlclose(library) != 0) return 4;
  CrashByNullWrite();
  return 0;
}
