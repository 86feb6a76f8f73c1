/*
 * Gathers and words the system details of a crash report. OsText and ProcessorText build
 * std::string texts and so may allocate; ProcessorText draws its fields from cpuinfo text through
 * FindCpuinfoValue and CpuinfoNumber. On the memory side, ReadMemoryFigures fills a MemoryFigures
 * with the help of FindStatusKilobytes, and AppendMemoryText prints it in whole megabytes. The
 * static status buffer means that ReadMemoryFigures must not run in two threads at once.
 */
#include "crash/system_text.h"

#include <fcntl.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace bbkconv {
namespace {

constexpr uint64_t kBytesPerMegabyte = 1048576;

// The level piece for x86 families, as the processor level is named there.
std::string LevelPiece(unsigned long level) {
  switch (level) {
    case 3: return "Level: 80386, ";
    case 4: return "Level: 80486, ";
    case 5: return "Level: Pentium, ";
    case 6: return "Level: Pentium II/Pro, ";
    default: return "Level: Unknown " + std::to_string(level) + ", ";
  }
}

}  // namespace

// The name before the colon, less its trailing blanks and tabs, must equal the key in full, so
// "model" does not pick the "model name" line. The first match wins, and without one value is left
// alone.
bool FindCpuinfoValue(const std::string& cpuinfo, const std::string& key, std::string* value) {
  std::istringstream lines(cpuinfo);
  std::string line;
  while (std::getline(lines, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::size_t name_end = colon;
    while (name_end > 0 && (line[name_end - 1] == ' ' || line[name_end - 1] == '\t')) --name_end;
    if (line.compare(0, name_end, key) != 0 || name_end != key.size()) continue;
    std::size_t start = colon + 1;
    while (start < line.size() && line[start] == ' ') ++start;
    *value = line.substr(start);
    return true;
  }
  return false;
}

// An absent key and a value that does not start with a number both give 0.
unsigned long CpuinfoNumber(const std::string& cpuinfo, const std::string& key) {
  std::string text;
  if (!FindCpuinfoValue(cpuinfo, key, &text)) return 0;
  return std::strtoul(text.c_str(), nullptr, 10);
}

std::string OsText(const struct utsname* names) {
  if (names == nullptr) return "Could not get OS version\r\n";
  return std::string(names->sysname) + " " + names->release + " " + names->version + "\r\n";
}

std::string ProcessorText(const std::string& cpuinfo, bool readable,
                          unsigned long processor_count) {
  std::string text;
  std::string vendor;
  // An unreadable file changes only vendor and speed here; level and revision still come from
  // cpuinfo, where absent keys count as 0 and give "Level: Unknown 0".
  if (!readable) {
    text = "Vendor: Unknown, Speed: Unknown, ";
  } else {
    text =
        FindCpuinfoValue(cpuinfo, "vendor_id", &vendor) ? "Vendor: " + vendor : "Vendor: Unknown";
    std::string mhz;
    if (FindCpuinfoValue(cpuinfo, "cpu MHz", &mhz)) {
      // strtol stops at the decimal point, so "2399.998" is shown as 2399MHz.
      text += ", Speed: " + std::to_string(std::strtol(mhz.c_str(), nullptr, 10)) + "MHz, ";
    } else {
      text += ", Speed: Unknown, ";
    }
  }
  text += "Type: Intel Pentium compatible, ";
  text += "Number Of Processors: " + std::to_string(processor_count) + ", ";
  text += "Architecture: x86_64, ";
  // The revision is model * 256 + stepping, as x86 processors report it.
  const unsigned long level = CpuinfoNumber(cpuinfo, "cpu family");
  const unsigned long revision =
      CpuinfoNumber(cpuinfo, "model") * 256 + CpuinfoNumber(cpuinfo, "stepping");
  text += LevelPiece(level);
  if (level == 5 && cpuinfo.find(" mmx") != std::string::npos) text += " MMX";
  if (level == 3 || level == 4) {
    text += "Stepping: " + std::string(1, static_cast<char>(revision / 100)) +
            std::to_string(revision % 100);
  } else {
    // Model 158 with stepping 10 gives revision 158 * 256 + 10 = 40458, shown as 404-58.
    text += "Stepping: " + std::to_string(revision / 100) + "-" + std::to_string(revision % 100);
  }
  return text;
}

uint64_t FindStatusKilobytes(const char* status_text, const char* key) {
  const std::size_t key_length = SafeLength(key);
  const char* line = status_text;
  while (*line != '\0') {
    std::size_t i = 0;
    while (i < key_length && line[i] == key[i]) ++i;
    // The key counts only at the start of a line and directly before a colon. "VmRSS:   5120 kB"
    // gives 5120, as parsing stops at the first character that is not a digit.
    if (i == key_length && line[i] == ':') {
      const char* p = line + i + 1;
      while (*p == ' ' || *p == '\t') ++p;
      uint64_t value = 0;
      while (*p >= '0' && *p <= '9') value = value * 10 + static_cast<uint64_t>(*p++ - '0');
      return value;
    }
    while (*line != '\0' && *line != '\n') ++line;
    if (*line == '\n') ++line;
  }
  return 0;
}

MemoryFigures ReadMemoryFigures() {
  MemoryFigures figures{};
  struct sysinfo info;
  if (sysinfo(&info) == 0) {
    // sysinfo counts memory in blocks of mem_unit bytes, so each figure is scaled to bytes.
    const uint64_t unit = info.mem_unit;
    figures.total_physical = info.totalram * unit;
    figures.available_physical = (info.freeram + info.bufferram) * unit;
    figures.total_virtual = (info.totalram + info.totalswap) * unit;
    figures.available_virtual = (info.freeram + info.bufferram + info.freeswap) * unit;
    // A total of 0 would divide by zero. With 16000 MB in all and 4000 MB available, the load is
    // 12000 * 100 / 16000 = 75.
    if (figures.total_physical != 0) {
      figures.load_percent = static_cast<unsigned long>(
          (figures.total_physical - figures.available_physical) * 100 / figures.total_physical);
    }
  }
  // Static storage keeps these 8 KB off the crash handler's stack, which may be small.
  static char status[8192];
  const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    std::size_t used = 0;
    ssize_t got;
    // One read may return only part of the file, so reading goes on to its end or until one byte
    // is left for the NUL that FindStatusKilobytes needs.
    while (used + 1 < sizeof(status) &&
           (got = read(fd, status + used, sizeof(status) - 1 - used)) > 0) {
      used += static_cast<std::size_t>(got);
    }
    status[used] = '\0';
    close(fd);
    figures.process_resident = FindStatusKilobytes(status, "VmRSS") * 1024;
    figures.process_virtual = FindStatusKilobytes(status, "VmSize") * 1024;
  }
  return figures;
}

void AppendMemoryText(const MemoryFigures& figures, SafeText* out) {
  out->Append("Memory Used ");
  out->AppendDecimal(figures.load_percent);
  out->Append("%, Total Physical Memory ");
  out->AppendDecimal(figures.total_physical / kBytesPerMegabyte);
  out->Append("MB, Physical Memory Available ");
  out->AppendDecimal(figures.available_physical / kBytesPerMegabyte);
  out->Append("MB, Total Virtual Memory ");
  out->AppendDecimal(figures.total_virtual / kBytesPerMegabyte);
  out->Append("MB, Available Virtual Memory ");
  out->AppendDecimal(figures.available_virtual / kBytesPerMegabyte);
  out->Append("MB .\r\ncurrent process : Physical Memory Used ");
  // Shifting by 20 divides by 1048576, as the figures above do, and rounds down: 1073741823 bytes
  // print as 1023MB.
  out->AppendDecimal(figures.process_resident >> 20);
  out->Append("MB, Virtual Memory Used ");
  out->AppendDecimal(figures.process_virtual >> 20);
  out->Append("MB .\r\n");
}

}  // namespace bbkconv
