/*
 * Writes a minidump of the test's own thread and decodes the resulting bytes to check them field
 * by field. WriteDump captures the registers and the process maps, passes them to WriteMinidump
 * with made-up system and exception values, and loads the file into bytes_. FindStream then looks
 * up each stream in the dump's directory, so WriteDump must run first. The captured context and
 * maps stay in the fixture because the expected values are taken from them.
 */
#include "crash/minidump_writer.h"

#include <fcntl.h>
#include <signal.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "crash/minidump_format.h"
#include "platform/le_coding.h"
#include "tests/test_util.h"

namespace bbkconv {
namespace {

// Joins two 32-bit halves, low half first. The cast must come before the shift, since shifting a
// 32-bit value by 32 is undefined.
uint64_t Decode64(const uint8_t* p) {
  return DecodeFixed32(p) | (static_cast<uint64_t>(DecodeFixed32(p + 4)) << 32);
}

class MinidumpWriterTest : public ::testing::Test {
 protected:
  // Writes a dump of this thread, stopped in getcontext, and reads it back.
  void WriteDump() {
    // A failed ASSERT here leaves only WriteDump, not the test that called it. bytes_ then stays
    // empty, which the test's size check catches before it reads any field.
    ASSERT_EQ(getcontext(&context_), 0);
    ASSERT_TRUE(maps_->Load());
    DumpSystem system{};
    system.processor_level = 6;
    system.processor_count = 4;
    std::strcpy(system.vendor, "GenuineIntel");
    std::strcpy(system.version_text, "Linux 6.1.0");
    // The id 4242 is invented, so finding it in the dump shows that it came from this argument and
    // not from the running thread. The entry points to context_, which must outlive the write.
    const DumpThread thread{4242, &context_};
    const DumpException exception{SIGSEGV, SEGV_MAPERR, 0x10};
    const std::string path = scratch_.File("test.dmp");
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(WriteMinidump(fd, *maps_, system, exception, &thread, 1, 1457161689));
    close(fd);
    bytes_ = bbkconv_test::ReadFileBytes(path);
  }

  // The directory entry of a stream type: its size and offset.
  bool FindStream(uint32_t type, uint32_t* size, uint32_t* rva) const {
    const uint32_t count = DecodeFixed32(&bytes_[8]);
    const uint32_t directory = DecodeFixed32(&bytes_[12]);
    for (uint32_t i = 0; i < count; ++i) {
      // Each directory entry holds three 32-bit values: the type at 0, the size at 4 and the file
      // offset at 8. The first entry of the wanted type decides the result.
      const uint8_t* entry = &bytes_[directory + i * kDirectoryEntrySize];
      if (DecodeFixed32(entry) != type) continue;
      *size = DecodeFixed32(entry + 4);
      *rva = DecodeFixed32(entry + 8);
      return *rva + *size <= bytes_.size();
    }
    return false;
  }

  ucontext_t context_;
  std::unique_ptr<ProcessMaps> maps_ = std::make_unique<ProcessMaps>();
  bbkconv_test::ScratchDir scratch_;
  std::vector<uint8_t> bytes_;
};

TEST_F(MinidumpWriterTest, WritesHeaderAndStreams) {
  WriteDump();
  ASSERT_GE(bytes_.size(), kMinidumpHeaderSize);
  EXPECT_EQ(DecodeFixed32(&bytes_[0]), kMinidumpSignature);
  EXPECT_EQ(DecodeFixed32(&bytes_[4]), kMinidumpVersion);
  EXPECT_EQ(DecodeFixed32(&bytes_[20]), 1457161689u);
  EXPECT_EQ(Decode64(&bytes_[24]), 0u);  // the normal kind

  uint32_t size = 0;
  uint32_t rva = 0;
  ASSERT_TRUE(FindStream(kSystemInfoStream, &size, &rva));
  EXPECT_EQ(size, kSystemInfoSize);
  // The architecture is a 16-bit field stored low byte first, so it is put together from two
  // bytes.
  EXPECT_EQ(bytes_[rva] | bytes_[rva + 1] << 8, kArchitectureAmd64);
  EXPECT_EQ(bytes_[rva + 6], 4);
  EXPECT_EQ(DecodeFixed32(&bytes_[rva + 20]), kPlatformLinux);
  // Compares exactly 12 characters, the full length of the vendor name, without expecting a
  // terminator after them.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes_[rva + 32]), 12), "GenuineIntel");

  ASSERT_TRUE(FindStream(kMiscInfoStream, &size, &rva));
  EXPECT_EQ(DecodeFixed32(&bytes_[rva + 8]), static_cast<uint32_t>(getpid()));

  ASSERT_TRUE(FindStream(kExceptionStream, &size, &rva));
  EXPECT_EQ(size, kExceptionStreamSize);
  EXPECT_EQ(DecodeFixed32(&bytes_[rva]), 4242u);
  EXPECT_EQ(DecodeFixed32(&bytes_[rva + 8]), static_cast<uint32_t>(SIGSEGV));
  EXPECT_EQ(DecodeFixed32(&bytes_[rva + 12]), static_cast<uint32_t>(SEGV_MAPERR));
  EXPECT_EQ(Decode64(&bytes_[rva + 24]), 0x10u);
  // The exception stream holds a file offset to the registers, not the registers themselves, so
  // the range is checked before anything is read through it.
  const uint32_t context_rva = DecodeFixed32(&bytes_[rva + 164]);
  ASSERT_LE(context_rva + kContextAmd64Size, bytes_.size());
  EXPECT_EQ(DecodeFixed32(&bytes_[context_rva + kContextFlagsOffset]), kContextAmd64Flags);
  EXPECT_EQ(Decode64(&bytes_[context_rva + kContextRipOffset]),
            static_cast<uint64_t>(context_.uc_mcontext.gregs[REG_RIP]));
  // The general registers are stored as 8-byte values in the order rax, rcx, rdx, rbx, rsp, so rsp
  // lies 4 * 8 = 32 bytes after rax.
  EXPECT_EQ(Decode64(&bytes_[context_rva + kContextRaxOffset + 4 * 8]),
            static_cast<uint64_t>(context_.uc_mcontext.gregs[REG_RSP]));

  ASSERT_TRUE(FindStream(kThreadListStream, &size, &rva));
  ASSERT_EQ(DecodeFixed32(&bytes_[rva]), 1u);
  const uint8_t* thread = &bytes_[rva + 4];
  EXPECT_EQ(DecodeFixed32(thread), 4242u);
  const uint64_t stack_start = Decode64(thread + 24);
  const uint32_t stack_size = DecodeFixed32(thread + 32);
  const uint32_t stack_rva = DecodeFixed32(thread + 36);
  // The thread entry and the exception stream must point to the same register record, so a
  // debugger sees one state for the crashed thread.
  EXPECT_EQ(DecodeFixed32(thread + 44), context_rva);
  const uint64_t sp = static_cast<uint64_t>(context_.uc_mcontext.gregs[REG_RSP]);
  // The saved range must contain the stack pointer: its start may equal sp, but its end must lie
  // above it, or the top of the stack would be absent from the dump.
  EXPECT_LE(stack_start, sp);
  EXPECT_GT(stack_start + stack_size, sp);
  ASSERT_LE(stack_rva + stack_size, bytes_.size());

  // The memory list must describe the same bytes as the thread's stack, with equal start, size and
  // file offset, so the stack is stored once and referred to twice.
  ASSERT_TRUE(FindStream(kMemoryListStream, &size, &rva));
  ASSERT_EQ(DecodeFixed32(&bytes_[rva]), 1u);
  EXPECT_EQ(Decode64(&bytes_[rva + 4]), stack_start);
  EXPECT_EQ(DecodeFixed32(&bytes_[rva + 12]), stack_size);
  EXPECT_EQ(DecodeFixed32(&bytes_[rva + 16]), stack_rva);

  ASSERT_TRUE(FindStream(kModuleListStream, &size, &rva));
  EXPECT_EQ(DecodeFixed32(&bytes_[rva]), maps_->module_count());
  // The stream is a 4-byte count followed directly by entries of fixed size, with no padding
  // between them.
  EXPECT_EQ(size, 4 + maps_->module_count() * kModuleEntrySize);

  ASSERT_TRUE(FindStream(kLinuxMapsStream, &size, &rva));
  // The maps text must be copied byte for byte. It is compared with the same loaded maps_ that was
  // given to the writer, because a fresh load could differ.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&bytes_[rva]), size),
            std::string(maps_->text(), maps_->text_size()));
}

}  // namespace
}  // namespace bbkconv
