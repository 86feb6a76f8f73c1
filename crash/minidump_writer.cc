/*
 * Lays out and writes a minidump in one forward pass, without ever seeking back. WriteMinidump
 * first picks each thread's stack range and sums the sizes of all parts into file offsets, then
 * writes the parts in that same order through a DumpOutput. The headers therefore hold offsets of
 * data that comes later, and a part whose written length differs from its computed one would shift
 * everything after it. For this reason unreadable memory and shortened strings are filled up with
 * zeros. The large buffers are static, so they take no stack in a signal handler, but only one
 * dump can be written at a time.
 */
#include "crash/minidump_writer.h"

#include <errno.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstring>

#include "crash/minidump_format.h"
#include "crash/safe_text.h"
#include "platform/le_coding.h"

namespace bbkconv {
namespace {

constexpr uint32_t kStreamCount = 7;
// The x86-64 System V ABI lets a leaf function keep data in the 128 bytes below the stack pointer,
// so the dumped range starts that far down.
constexpr uint64_t kRedZone = 128;
// Limit per thread. With 256 threads the stacks add up to at most 16 MiB, which keeps their file
// offsets well within 32 bits.
constexpr uint64_t kMaxStackBytes = 64 * 1024;
constexpr std::size_t kMaxDumpThreads = 256;

// Sequential output that keeps its offset right even when memory cannot be
// read: a write that fails with EFAULT is made up with zeros.
class DumpOutput {
 public:
  explicit DumpOutput(int fd) : fd_(fd) {}

  // Loops until all bytes are out, as write may take only a part. The first other error, or a
  // write of zero bytes, clears ok_, and from then on each call does nothing, so callers need to
  // check only once at the end.
  void Put(const void* data, uint64_t size) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    while (size > 0 && ok_) {
      // The system call itself, not a wrapper that a sanitizer may watch:
      // the bytes are the process's raw memory, checked by no one.
      const long wrote = syscall(SYS_write, fd_, bytes, size);
      if (wrote > 0) {
        bytes += wrote;
        size -= static_cast<uint64_t>(wrote);
        position_ += static_cast<uint64_t>(wrote);
      } else if (wrote < 0 && errno == EINTR) {
        continue;
      } else if (wrote < 0 && errno == EFAULT) {
        // Skips to the next page boundary, as the following page may be readable again. With bytes
        // at 0x7000F00 and 0x1000 bytes left, page_rest is 0x100: 256 zeros go out and writing
        // resumes at 0x7001000.
        const uint64_t page_rest = 4096 - (reinterpret_cast<uintptr_t>(bytes) & 4095);
        const uint64_t skip = page_rest < size ? page_rest : size;
        // This calls Put again, but with the static zero block, which is readable, so the
        // recursion goes no deeper.
        PutZeros(skip);
        bytes += skip;
        size -= skip;
      } else {
        ok_ = false;
      }
    }
  }
  void PutZeros(uint64_t size) {
    static const uint8_t zeros[512] = {};
    while (size > 0 && ok_) {
      const uint64_t part = size < sizeof(zeros) ? size : sizeof(zeros);
      Put(zeros, part);
      size -= part;
    }
  }
  void Put32(uint32_t value) {
    uint8_t bytes[4];
    EncodeFixed32(bytes, value);
    Put(bytes, sizeof(bytes));
  }
  void Put64(uint64_t value) {
    uint8_t bytes[8];
    EncodeFixed64(bytes, value);
    Put(bytes, sizeof(bytes));
  }
  void PutLocation(uint32_t size, uint32_t rva) {
    Put32(size);
    Put32(rva);
  }
  bool ok() const { return ok_; }
  uint64_t position() const { return position_; }

 private:
  int fd_;
  uint64_t position_ = 0;
  bool ok_ = true;
};

// Part of a thread's stack to dump. A size of 0 means no stack was found; the thread is still
// listed, with no memory.
struct StackRange {
  uint64_t start;
  uint64_t size;
};

// Picks the memory from just below sp up towards the end of its mapping. The lower end matters
// most, since the innermost frames lie there.
StackRange FindStack(const ProcessMaps& maps, uint64_t sp) {
  const Mapping* mapping = maps.FindMapping(sp);
  uint64_t start = sp > kRedZone ? sp - kRedZone : 0;
  if (mapping == nullptr || !mapping->readable) {
    // The stack pointer ran past its mapping (a stack overflow): take the
    // stack from the start of the mapping above it.
    mapping = maps.FindMapping(sp + 4096);
    // One page up is as far as the search goes. With sp at 0x7000F00 and a stack mapping starting
    // at 0x7001000, the lookup of 0x7001F00 finds it and the range starts at 0x7001000.
    if (mapping == nullptr || !mapping->readable) return {sp, 0};
    start = mapping->start;
  }
  // Near the bottom of the mapping the red zone would reach into the memory below it, which may
  // belong to something else.
  if (start < mapping->start) start = mapping->start;
  uint64_t end = mapping->end;
  // Cuts the outer end, so the frames nearest the crash are kept.
  if (end - start > kMaxStackBytes) end = start + kMaxStackBytes;
  return {start, end - start};
}

uint64_t StackPointer(const ucontext_t* context) {
  return static_cast<uint64_t>(context->uc_mcontext.gregs[REG_RSP]);
}

// Builds the whole context in a zeroed buffer first, so fields that Linux does not supply here,
// such as ds and es, read as 0.
void PutContext(const ucontext_t* context, DumpOutput* out) {
  uint8_t bytes[kContextAmd64Size] = {};
  const greg_t* regs = context->uc_mcontext.gregs;
  EncodeFixed32(bytes + kContextFlagsOffset, kContextAmd64Flags);
  // The kernel packs four 16-bit selectors into this one register slot, from the low end: cs, gs,
  // fs, ss. The dump wants them in another order, hence the uneven offsets.
  const uint64_t segments = static_cast<uint64_t>(regs[REG_CSGSFS]);
  EncodeFixed16(bytes + kContextSegmentsOffset, static_cast<uint16_t>(segments));             // cs
  EncodeFixed16(bytes + kContextSegmentsOffset + 8, static_cast<uint16_t>(segments >> 16));   // gs
  EncodeFixed16(bytes + kContextSegmentsOffset + 6, static_cast<uint16_t>(segments >> 32));   // fs
  EncodeFixed16(bytes + kContextSegmentsOffset + 10, static_cast<uint16_t>(segments >> 48));  // ss
  EncodeFixed32(bytes + kContextEflagsOffset, static_cast<uint32_t>(regs[REG_EFL]));
  // gregs follows the kernel's order, not the one of the dump, so each slot is looked up by name.
  // Reordering this table would put values under the wrong registers.
  static const int kIntegerOrder[16] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP,
                                        REG_RSI, REG_RDI, REG_R8,  REG_R9,  REG_R10, REG_R11,
                                        REG_R12, REG_R13, REG_R14, REG_R15};
  for (int i = 0; i < 16; ++i) {
    EncodeFixed64(bytes + kContextRaxOffset + 8 * i, static_cast<uint64_t>(regs[kIntegerOrder[i]]));
  }
  EncodeFixed64(bytes + kContextRipOffset, static_cast<uint64_t>(regs[REG_RIP]));
  // Without saved floating-point state the area and mxcsr stay zero. Otherwise mxcsr is stored
  // twice, once inside the fxsave area and once in its own field.
  if (context->uc_mcontext.fpregs != nullptr) {
    static_assert(sizeof(*context->uc_mcontext.fpregs) == kFloatSaveSize, "fxsave area");
    std::memcpy(bytes + kContextFloatSaveOffset, context->uc_mcontext.fpregs, kFloatSaveSize);
    EncodeFixed32(bytes + kContextMxcsrOffset, context->uc_mcontext.fpregs->mxcsr);
  }
  out->Put(bytes, sizeof(bytes));
}

// Space reserved for a string: 4 bytes of length, 2 for each input byte and 2 for the NUL. It is
// an upper bound that needs no decoding, since a UTF-8 sequence never gives more units than it has
// bytes.
uint32_t StringSize(const char* text) {
  return 4 + 2 * static_cast<uint32_t>(SafeLength(text)) + 2;
}

// A minidump string: byte length, then UTF-16 units and a NUL unit. Bytes
// above 0x7F are decoded as UTF-8; a broken sequence gives U+FFFD.
void PutString(const char* text, DumpOutput* out) {
  static uint16_t units[4096];
  std::size_t count = 0;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(text);
  // Leaves room for two units, because one code point may need a surrogate pair. Longer text is
  // cut here.
  while (*p != 0 && count + 2 < sizeof(units) / sizeof(units[0])) {
    uint32_t code = *p++;
    if (code >= 0x80) {
      // The lead byte gives the number of continuation bytes, or -1 for a stray one. For E2 82 AC,
      // extra is 2 and code goes from 0x2 to 0x82 to 0x20AC.
      const int extra = code >= 0xF0 ? 3 : code >= 0xE0 ? 2 : code >= 0xC0 ? 1 : -1;
      code &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : 0x1F;
      for (int i = 0; i < extra && code != 0xFFFD; ++i) {
        // The offending byte is not consumed, so it is decoded on its own next. This also stops at
        // the terminating NUL of a truncated sequence.
        if ((*p & 0xC0) != 0x80) {
          code = 0xFFFD;
        } else {
          code = (code << 6) | (*p++ & 0x3F);
        }
      }
      if (extra < 0) code = 0xFFFD;
    }
    if (code >= 0x10000) {
      // Splits into a surrogate pair: 0x1F600 becomes 0xF600, which gives 0xD83D and 0xDE00.
      code -= 0x10000;
      units[count++] = static_cast<uint16_t>(0xD800 + (code >> 10));
      units[count++] = static_cast<uint16_t>(0xDC00 + (code & 0x3FF));
    } else {
      units[count++] = static_cast<uint16_t>(code);
    }
  }
  static uint8_t bytes[4 + 2 * sizeof(units) / sizeof(units[0]) + 2];
  EncodeFixed32(bytes, static_cast<uint32_t>(2 * count));
  for (std::size_t i = 0; i < count; ++i) EncodeFixed16(bytes + 4 + 2 * i, units[i]);
  EncodeFixed16(bytes + 4 + 2 * count, 0);
  const uint32_t written = 4 + 2 * static_cast<uint32_t>(count) + 2;
  out->Put(bytes, written);
  // Room was kept for one unit per byte; texts with UTF-8 sequences need less.
  const uint32_t expected = StringSize(text);
  // Keeps the offsets computed from StringSize right. A single two-byte character reserves 10
  // bytes but writes 8, so 2 zeros follow.
  if (written < expected) out->PutZeros(expected - written);
}

// The field is exactly 12 bytes with no terminator; a shorter name is padded with zeros.
void PutVendor(const char* vendor, DumpOutput* out) {
  uint8_t bytes[12] = {};
  for (std::size_t i = 0; i < 12 && vendor[i] != '\0'; ++i)
    bytes[i] = static_cast<uint8_t>(vendor[i]);
  out->Put(bytes, sizeof(bytes));
}

}  // namespace

// Needs at least one thread, as threads[0] supplies the exception's thread id and context. Threads
// past kMaxDumpThreads are left out.
bool WriteMinidump(int fd, const ProcessMaps& maps, const DumpSystem& system,
                   const DumpException& exception, const DumpThread* threads,
                   std::size_t thread_count, uint32_t time_stamp) {
  if (thread_count > kMaxDumpThreads) thread_count = kMaxDumpThreads;
  // Fixed before any output, because the same ranges are used for the offsets, the thread list,
  // the memory list and the final copy, and these must agree.
  static StackRange stacks[kMaxDumpThreads];
  for (std::size_t i = 0; i < thread_count; ++i)
    stacks[i] = FindStack(maps, StackPointer(threads[i].context));
  const uint32_t threads32 = static_cast<uint32_t>(thread_count);
  const uint32_t modules32 = static_cast<uint32_t>(maps.module_count());

  // Offsets of everything, in the order it is written.
  const uint32_t directory_rva = kMinidumpHeaderSize;
  // The fixed parts come first: 32 + 7 * 12 puts the system info at 116 and the version text at
  // 172.
  const uint32_t system_rva = directory_rva + kStreamCount * kDirectoryEntrySize;
  const uint32_t version_rva = system_rva + kSystemInfoSize;
  const uint32_t misc_rva = version_rva + StringSize(system.version_text);
  const uint32_t exception_rva = misc_rva + kMiscInfoSize;
  const uint32_t thread_list_rva = exception_rva + kExceptionStreamSize;
  const uint32_t thread_list_size = 4 + threads32 * kThreadEntrySize;
  const uint32_t module_list_rva = thread_list_rva + thread_list_size;
  const uint32_t module_list_size = 4 + modules32 * kModuleEntrySize;
  const uint32_t memory_list_rva = module_list_rva + module_list_size;
  const uint32_t memory_list_size = 4 + threads32 * kMemoryDescriptorSize;
  const uint32_t contexts_rva = memory_list_rva + memory_list_size;
  const uint32_t names_rva = contexts_rva + threads32 * kContextAmd64Size;
  uint32_t module_data_size = 0;
  // This sum must match what the module loops below step over and write: name, 4-byte signature,
  // build id.
  for (std::size_t i = 0; i < maps.module_count(); ++i) {
    module_data_size += StringSize(maps.modules()[i].path) + 4 + maps.modules()[i].build_id_size;
  }
  const uint32_t maps_rva = names_rva + module_data_size;
  const uint32_t maps_size = static_cast<uint32_t>(maps.text_size());
  const uint32_t stacks_rva = maps_rva + maps_size;

  DumpOutput out(fd);
  out.Put32(kMinidumpSignature);
  out.Put32(kMinidumpVersion);
  out.Put32(kStreamCount);
  out.Put32(directory_rva);
  out.Put32(0);
  out.Put32(time_stamp);
  out.Put64(0);

  // Has to hold kStreamCount entries, the number given in the header. Each offset must be the
  // place where that stream is really written below.
  const uint32_t directory[kStreamCount][3] = {
      {kSystemInfoStream, kSystemInfoSize, system_rva},
      {kMiscInfoStream, kMiscInfoSize, misc_rva},
      {kExceptionStream, kExceptionStreamSize, exception_rva},
      {kThreadListStream, thread_list_size, thread_list_rva},
      {kModuleListStream, module_list_size, module_list_rva},
      {kMemoryListStream, memory_list_size, memory_list_rva},
      {kLinuxMapsStream, maps_size, maps_rva},
  };
  for (const auto& entry : directory) {
    out.Put32(entry[0]);
    out.PutLocation(entry[1], entry[2]);
  }

  uint8_t info[kSystemInfoSize] = {};
  EncodeFixed16(info, kArchitectureAmd64);
  EncodeFixed16(info + 2, system.processor_level);
  EncodeFixed16(info + 4, system.processor_revision);
  info[6] = system.processor_count;
  info[7] = 1;  // workstation
  EncodeFixed32(info + 8, system.major_version);
  EncodeFixed32(info + 12, system.minor_version);
  EncodeFixed32(info + 16, system.build_number);
  EncodeFixed32(info + 20, kPlatformLinux);
  EncodeFixed32(info + 24, version_rva);
  // The first 32 bytes are the general fields; the processor part follows, starting with the
  // vendor.
  out.Put(info, 32);
  PutVendor(system.vendor, &out);
  out.PutZeros(kSystemInfoSize - 32 - 12);
  PutString(system.version_text, &out);

  out.Put32(kMiscInfoSize);
  out.Put32(kMiscInfoProcessId);
  out.Put32(static_cast<uint32_t>(getpid()));
  out.PutZeros(kMiscInfoSize - 12);

  out.Put32(static_cast<uint32_t>(threads[0].thread_id));
  out.Put32(0);
  out.Put32(static_cast<uint32_t>(exception.signal_number));
  out.Put32(static_cast<uint32_t>(exception.signal_code));
  out.Put64(0);
  out.Put64(exception.fault_address);
  out.Put32(0);
  out.Put32(0);
  out.PutZeros(15 * 8);
  // Shares the first context with the thread list instead of storing it twice, which works because
  // threads[0] is the faulting thread.
  out.PutLocation(kContextAmd64Size, contexts_rva);

  out.Put32(threads32);
  // Runs ahead through the stack area, which is written last; the memory list repeats the same
  // steps so both point at the same bytes.
  uint32_t stack_rva = stacks_rva;
  for (uint32_t i = 0; i < threads32; ++i) {
    out.Put32(static_cast<uint32_t>(threads[i].thread_id));
    out.PutZeros(12);  // suspend count, priority class, priority
    out.Put64(0);      // environment block
    out.Put64(stacks[i].start);
    out.PutLocation(static_cast<uint32_t>(stacks[i].size), stack_rva);
    out.PutLocation(kContextAmd64Size, contexts_rva + i * kContextAmd64Size);
    stack_rva += static_cast<uint32_t>(stacks[i].size);
  }

  out.Put32(modules32);
  uint32_t data_rva = names_rva;
  for (std::size_t i = 0; i < maps.module_count(); ++i) {
    const Module& module = maps.modules()[i];
    out.Put64(module.base);
    out.Put32(static_cast<uint32_t>(module.end - module.base));
    out.PutZeros(8);  // checksum, time stamp
    out.Put32(data_rva);
    out.PutZeros(52);  // no file version block
    const uint32_t name_size = StringSize(module.path);
    // The record sits right after the name's reserved space. A module without a build id still
    // gets the 4-byte signature.
    out.PutLocation(4 + module.build_id_size, data_rva + name_size);
    out.PutZeros(8 + 16);  // misc record, reserved
    data_rva += name_size + 4 + module.build_id_size;
  }

  out.Put32(threads32);
  stack_rva = stacks_rva;
  for (uint32_t i = 0; i < threads32; ++i) {
    out.Put64(stacks[i].start);
    out.PutLocation(static_cast<uint32_t>(stacks[i].size), stack_rva);
    stack_rva += static_cast<uint32_t>(stacks[i].size);
  }

  // From here on comes the data the streams point to, in the order of the offsets: contexts,
  // module data, maps text, stacks.
  for (uint32_t i = 0; i < threads32; ++i) PutContext(threads[i].context, &out);
  for (std::size_t i = 0; i < maps.module_count(); ++i) {
    const Module& module = maps.modules()[i];
    PutString(module.path, &out);
    out.Put32(kBuildIdSignature);
    out.Put(module.build_id, module.build_id_size);
  }
  out.Put(maps.text(), maps_size);
  for (uint32_t i = 0; i < threads32; ++i) {
    // Reads live memory by address. Pages that have become unreadable turn into zeros in Put.
    out.Put(reinterpret_cast<const void*>(stacks[i].start), stacks[i].size);
  }
  return out.ok();
}

}  // namespace bbkconv
