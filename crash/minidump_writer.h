// Writes the minidump of a crashed process with async-signal-safe calls only.
#ifndef BBKCONV_CRASH_MINIDUMP_WRITER_H_
#define BBKCONV_CRASH_MINIDUMP_WRITER_H_

#include <ucontext.h>

#include <cstddef>
#include <cstdint>

#include "crash/process_maps.h"

namespace bbkconv {

struct DumpThread {
  int32_t thread_id;
  const ucontext_t* context;  // the registers where the thread stopped
};

struct DumpException {
  int signal_number;
  int signal_code;
  uint64_t fault_address;
};

// Facts about the machine, gathered when the reporter is installed.
struct DumpSystem {
  uint16_t processor_level;
  uint16_t processor_revision;
  uint8_t processor_count;
  uint32_t major_version;
  uint32_t minor_version;
  uint32_t build_number;
  char vendor[13];
  char version_text[256];
};

// Writes the dump to fd. threads[0] is the faulting thread. Memory that cannot
// be read is written as zeros. Returns false when a write to fd failed.
bool WriteMinidump(int fd, const ProcessMaps& maps, const DumpSystem& system,
                   const DumpException& exception, const DumpThread* threads,
                   std::size_t thread_count, uint32_t time_stamp);

}  // namespace bbkconv

#endif  // BBKCONV_CRASH_MINIDUMP_WRITER_H_
