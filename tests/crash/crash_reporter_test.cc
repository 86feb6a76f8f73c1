#include "crash/crash_reporter.h"

#include <signal.h>
#include <stdlib.h>

#include <gtest/gtest.h>

#include "tests/test_util.h"

namespace bbkconv {

// Outside an anonymous namespace, so the compiler cannot see every class
// that overrides Run and turn the call into a direct one.
namespace pure_call_test {

struct PureBase;
void CallRun(PureBase* base);

struct PureBase {
  PureBase() { CallRun(this); }
  virtual ~PureBase() = default;
  virtual void Run() = 0;
};

struct PureDerived : PureBase {
  void Run() override {}
};

// Out of line and opaque, so the call goes through the object's table of
// virtual functions, which during PureBase's constructor names no Run.
__attribute__((noinline)) void CallRun(PureBase* base) {
  asm volatile("" : "+r"(base));
  base->Run();
}

}  // namespace pure_call_test

namespace {

void HostHandler(int) {}

void (*CurrentSegvHandler())(int) {
  struct sigaction current;
  sigaction(SIGSEGV, nullptr, &current);
  return current.sa_handler;
}

// Sets a plain host handler for SIGSEGV while it lives, and puts the
// original disposition back afterwards.
class HostSegvHandler {
 public:
  HostSegvHandler() {
    struct sigaction host {};
    host.sa_handler = &HostHandler;
    sigaction(SIGSEGV, &host, &original_);
  }
  ~HostSegvHandler() { sigaction(SIGSEGV, &original_, nullptr); }

 private:
  struct sigaction original_;
};

TEST(CrashReporter, InstallsAndRestoresThePreviousHandler) {
  HostSegvHandler host;
  {
    CrashReporter reporter;
    ASSERT_TRUE(reporter.installed());
    EXPECT_NE(CurrentSegvHandler(), &HostHandler);
    CrashReporter second;
    EXPECT_FALSE(second.installed());
  }
  EXPECT_EQ(CurrentSegvHandler(), &HostHandler);
}

TEST(CrashReporter, LeavesAHandlerSetAfterItAlone) {
  HostSegvHandler host;
  {
    CrashReporter reporter;
    ASSERT_TRUE(reporter.installed());
    HostSegvHandler later;
  }
  EXPECT_EQ(CurrentSegvHandler(), &HostHandler);
  {
    CrashReporter reporter;
    struct sigaction later {};
    later.sa_handler = SIG_DFL;
    sigaction(SIGSEGV, &later, nullptr);
  }
  EXPECT_EQ(CurrentSegvHandler(), SIG_DFL);
}

TEST(CrashReporter, StaysOutWhenTheEnvironmentSaysSo) {
  HostSegvHandler host;
  setenv("BBKCONV_CRASH_REPORT", "0", 1);
  {
    CrashReporter reporter;
    EXPECT_FALSE(reporter.installed());
    EXPECT_EQ(CurrentSegvHandler(), &HostHandler);
  }
  unsetenv("BBKCONV_CRASH_REPORT");
}

TEST(CrashReporter, ReadsTheEnvironmentSetting) {
  struct Case {
    const char* setting;
    bool disabled;
  } cases[] = {{nullptr, false}, {"0", true}, {"1", false}, {"", false}, {"00", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting == nullptr ? "unset" : c.setting);
    EXPECT_EQ(IsCrashReportDisabled(c.setting), c.disabled);
  }
}

TEST(PureCall, LogsAndThrowsIntOne) {
  bbkconv_test::LogCapture log;
  int thrown = 0;
  try {
    pure_call_test::PureDerived derived;
  } catch (int value) {
    thrown = value;
  }
  EXPECT_EQ(thrown, 1);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0], "ExceptionReport: In _purecall_handler.");
}

}  // namespace
}  // namespace bbkconv
