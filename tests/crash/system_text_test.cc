/*
 * Checks the system part of a crash report: the kernel, processor and memory texts. Most inputs
 * are made up, such as a filled utsname, cpuinfo and status texts and a set of memory figures, so
 * the whole output can be compared exactly. The last test reads the live process, where just the
 * relations between figures are known. Missing input must still give a complete text, with
 * "Unknown", a zero or a fallback sentence in its place.
 */
#include "crash/system_text.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace bbkconv {
namespace {

// "model name" follows "model" here, so a lookup by prefix alone could mix them up. The text lists
// two processors, yet the expected output says 4, because the count is passed to ProcessorText
// separately.
const char kCpuinfo[] =
    "processor\t: 0\n"
    "vendor_id\t: GenuineIntel\n"
    "cpu family\t: 6\n"
    "model\t\t: 85\n"
    "model name\t: Some CPU\n"
    "stepping\t: 7\n"
    "cpu MHz\t\t: 2593.906\n"
    "flags\t\t: fpu vme mmx sse\n"
    "\n"
    "processor\t: 1\n"
    "vendor_id\t: GenuineIntel\n";

TEST(OsText, NamesTheKernel) {
  struct utsname names;
  // Clears the fields that are not set below, so that they read as empty strings.
  std::memset(&names, 0, sizeof(names));
  std::strcpy(names.sysname, "Linux");
  std::strcpy(names.release, "6.1.0-18-amd64");
  std::strcpy(names.version, "#1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1");
  EXPECT_EQ(OsText(&names), "Linux 6.1.0-18-amd64 #1 SMP PREEMPT_DYNAMIC Debian 6.1.76-1\r\n");
  EXPECT_EQ(OsText(nullptr), "Could not get OS version\r\n");
}

// Stepping comes from model * 256 + stepping, split into hundreds and remainder: model 85 and
// stepping 7 give 21767, shown as "217-67". Family 4 shows the hundreds as a character instead:
// model 25 and stepping 15 give 6415, and 64 is '@', hence "@15". The mmx flag shows for family 5
// but not for family 6. The speed drops its fraction, 2593.906 becoming 2593MHz.
TEST(ProcessorText, BuildsThePiecesInOrder) {
  struct Case {
    const char* name;
    std::string cpuinfo;
    bool readable;
    const char* text;
  } cases[] = {
      {"family 6", kCpuinfo, true,
       "Vendor: GenuineIntel, Speed: 2593MHz, Type: Intel Pentium compatible, Number Of "
       "Processors: 4, "
       "Architecture: x86_64, Level: Pentium II/Pro, Stepping: 217-67"},
      {"family 5 with mmx",
       "vendor_id : V\ncpu family : 5\nmodel : 2\nstepping : 3\nflags : fpu mmx\n", true,
       "Vendor: V, Speed: Unknown, Type: Intel Pentium compatible, Number Of Processors: 4, "
       "Architecture: x86_64, Level: Pentium,  MMXStepping: 5-15"},
      {"family 4", "cpu family : 4\nmodel : 25\nstepping : 15\n", true,
       "Vendor: Unknown, Speed: Unknown, Type: Intel Pentium compatible, Number Of Processors: 4, "
       "Architecture: x86_64, Level: 80486, Stepping: @15"},
      {"family 25",
       "vendor_id : AuthenticAMD\ncpu family : 25\nmodel : 1\nstepping : 1\ncpu MHz : 2445.000\n",
       true,
       "Vendor: AuthenticAMD, Speed: 2445MHz, Type: Intel Pentium compatible, Number Of "
       "Processors: 4, "
       "Architecture: x86_64, Level: Unknown 25, Stepping: 2-57"},
      {"unreadable", "", false,
       "Vendor: Unknown, Speed: Unknown, Type: Intel Pentium compatible, Number Of Processors: 4, "
       "Architecture: x86_64, Level: Unknown 0, Stepping: 0-0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ProcessorText(c.cpuinfo, c.readable, 4), c.text);
  }
}

TEST(MemoryText, FillsTheFiguresInMegabytes) {
  MemoryFigures figures{};
  figures.load_percent = 37;
  figures.total_physical = 8ull << 30;
  // One byte short of 5121 MB, which must still show as 5120MB: figures are rounded down.
  figures.available_physical = (5ull << 30) + 1048575;
  figures.total_virtual = 10ull << 30;
  figures.available_virtual = 7ull << 30;
  figures.process_resident = 12ull << 20;
  figures.process_virtual = (300ull << 20) + 1;
  char buffer[512];
  SafeText text(buffer, sizeof(buffer));
  AppendMemoryText(figures, &text);
  EXPECT_STREQ(text.data(),
               "Memory Used 37%, Total Physical Memory 8192MB, Physical Memory Available 5120MB, "
               "Total Virtual Memory 10240MB, Available Virtual Memory 7168MB .\r\n"
               "current process : Physical Memory Used 12MB, Virtual Memory Used 300MB .\r\n");
}

TEST(MemoryText, ReadsProcessStatusLines) {
  // VmRSSX stands before VmRSS on purpose: the key has to match up to the colon, or the lookup
  // would return 9 instead of 4096. A key that is absent gives 0.
  const char status[] = "Name:\ttest\nVmSize:\t  123456 kB\nVmRSSX:\t9 kB\nVmRSS:\t   4096 kB\n";
  EXPECT_EQ(FindStatusKilobytes(status, "VmSize"), 123456u);
  EXPECT_EQ(FindStatusKilobytes(status, "VmRSS"), 4096u);
  EXPECT_EQ(FindStatusKilobytes(status, "VmSwap"), 0u);
  EXPECT_EQ(FindStatusKilobytes("", "VmRSS"), 0u);
}

TEST(MemoryText, ReadsThisProcess) {
  const MemoryFigures figures = ReadMemoryFigures();
  EXPECT_GT(figures.total_physical, 0u);
  EXPECT_LE(figures.available_physical, figures.total_physical);
  EXPECT_LE(figures.load_percent, 100u);
  EXPECT_GT(figures.process_resident, 0u);
  // Resident pages are part of the process's address space, so they cannot exceed its virtual
  // size.
  EXPECT_GE(figures.process_virtual, figures.process_resident);
}

}  // namespace
}  // namespace bbkconv
