// The system details of a crash report: operating-system, processor and
// memory texts. The first two are prepared when the reporter is installed;
// the memory text is taken at the crash with async-signal-safe calls only.
#ifndef BBKCONV_CRASH_SYSTEM_TEXT_H_
#define BBKCONV_CRASH_SYSTEM_TEXT_H_

#include <sys/utsname.h>

#include <cstdint>
#include <string>

#include "crash/safe_text.h"

namespace bbkconv {

// "Linux <release> <version>\r\n" from uname, or "Could not get OS version\r\n"
// when names is null (uname failed).
std::string OsText(const struct utsname* names);

// The value of a "key : value" line of /proc/cpuinfo text (the first
// processor's), or false.
bool FindCpuinfoValue(const std::string& cpuinfo, const std::string& key, std::string* value);
// The same value as a decimal number, or 0.
unsigned long CpuinfoNumber(const std::string& cpuinfo, const std::string& key);

// The processor text from the contents of /proc/cpuinfo; readable false means
// the file could not be read. processor_count is the number of processors.
std::string ProcessorText(const std::string& cpuinfo, bool readable, unsigned long processor_count);

struct MemoryFigures {
  unsigned long load_percent;
  uint64_t total_physical;
  uint64_t available_physical;
  uint64_t total_virtual;
  uint64_t available_virtual;
  uint64_t process_resident;  // bytes
  uint64_t process_virtual;   // bytes
};

// Reads the figures from sysinfo and /proc/self/status; a figure that cannot
// be read is 0. Async-signal-safe.
MemoryFigures ReadMemoryFigures();

// The value in kB of a "Key:   N kB" line of /proc/self/status text, or 0.
uint64_t FindStatusKilobytes(const char* status_text, const char* key);

// "Memory Used N%, Total Physical Memory NMB, ... .\r\ncurrent process : ... .\r\n".
void AppendMemoryText(const MemoryFigures& figures, SafeText* out);

}  // namespace bbkconv

#endif  // BBKCONV_CRASH_SYSTEM_TEXT_H_
