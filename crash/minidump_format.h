// The minidump file layout written for a crash, little-endian throughout.
//   dump := header directory stream+ data
//   header: "MDMP", version 0xA793, stream count, directory offset, checksum 0,
//           time stamp (seconds since 1970), flags 0 (the normal, smallest kind)
//   directory: per stream its type, size and offset (12 bytes each)
//   streams: system info, misc info (process id), exception, thread list,
//            module list, memory list (the thread stacks), Linux maps text
//   data: thread contexts (AMD64 layout), module names (UTF-16), build-id
//         records, stack memory
// On Linux the exception stream carries the signal number as its code, the
// signal's si_code as its flags and the fault address, as readers expect.
// Every size and offset below is fixed by the format.
#ifndef BBKCONV_CRASH_MINIDUMP_FORMAT_H_
#define BBKCONV_CRASH_MINIDUMP_FORMAT_H_

#include <cstdint>

namespace bbkconv {

constexpr uint32_t kMinidumpSignature = 0x504D444D;  // "MDMP"
constexpr uint32_t kMinidumpVersion = 0xA793;
constexpr uint32_t kMinidumpHeaderSize = 32;
constexpr uint32_t kDirectoryEntrySize = 12;

constexpr uint32_t kThreadListStream = 3;
constexpr uint32_t kModuleListStream = 4;
constexpr uint32_t kMemoryListStream = 5;
constexpr uint32_t kExceptionStream = 6;
constexpr uint32_t kSystemInfoStream = 7;
constexpr uint32_t kMiscInfoStream = 15;
constexpr uint32_t kLinuxMapsStream = 0x47670009;

constexpr uint32_t kSystemInfoSize = 56;
constexpr uint16_t kArchitectureAmd64 = 9;
constexpr uint32_t kPlatformLinux = 0x8201;

constexpr uint32_t kMiscInfoSize = 24;
constexpr uint32_t kMiscInfoProcessId = 1;

constexpr uint32_t kExceptionStreamSize = 168;
constexpr uint32_t kThreadEntrySize = 48;
constexpr uint32_t kModuleEntrySize = 108;
constexpr uint32_t kMemoryDescriptorSize = 16;

constexpr uint32_t kContextAmd64Size = 1232;
constexpr uint32_t kContextAmd64Flags = 0x0010000F;  // control, integer, segments, floating point
constexpr uint32_t kContextFlagsOffset = 48;
constexpr uint32_t kContextMxcsrOffset = 52;
constexpr uint32_t kContextSegmentsOffset = 56;  // cs, ds, es, fs, gs, ss (16 bits each)
constexpr uint32_t kContextEflagsOffset = 68;
constexpr uint32_t kContextRaxOffset = 120;  // rax rcx rdx rbx rsp rbp rsi rdi r8..r15
constexpr uint32_t kContextRipOffset = 248;
constexpr uint32_t kContextFloatSaveOffset = 256;  // 512-byte fxsave area
constexpr uint32_t kFloatSaveSize = 512;

constexpr uint32_t kBuildIdSignature = 0x4270454C;  // "BpEL"

}  // namespace bbkconv

#endif  // BBKCONV_CRASH_MINIDUMP_FORMAT_H_
