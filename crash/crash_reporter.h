// The process-wide crash reporter. Installed, it takes the fatal signals
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP); on the first one it
// stops the process's other threads, writes "<stem>_<time>_<thread>.rpt" and
// ".dmp" next to the host's executable, puts the previous handlers back,
// calls the previous handler of that signal when it is a function, and ends
// the process with exit status 255 (exit code -1). When neither file can be
// created it puts the previous handlers back and hands them the signal.
// Everything it does after the signal arrives is async-signal-safe, with
// buffers prepared when it is installed; symbols are looked up in a copy of
// the process (crash/symbol_lookup.h).
#ifndef BBKCONV_CRASH_CRASH_REPORTER_H_
#define BBKCONV_CRASH_CRASH_REPORTER_H_

namespace bbkconv {

class CrashReporter {
 public:
  // Installs the reporter unless the environment sets BBKCONV_CRASH_REPORT=0
  // or another reporter is installed already.
  CrashReporter();
  // Puts the previous handlers back, where the reporter's are still in place.
  ~CrashReporter();
  CrashReporter(const CrashReporter&) = delete;
  CrashReporter& operator=(const CrashReporter&) = delete;

  bool installed() const { return installed_; }

 private:
  bool installed_ = false;
};

// True when the environment value of BBKCONV_CRASH_REPORT (null when unset)
// leaves the host's signal handling alone.
bool IsCrashReportDisabled(const char* setting);

}  // namespace bbkconv

#endif  // BBKCONV_CRASH_CRASH_REPORTER_H_
