/*
 * Checks how an address is traced to its mapping, its module and an offset within a section. The
 * fixture tests load the maps of the running test process and take addresses from its own code and
 * stack, so the expected module is the test binary itself. The parse test gives Parse a fixed text
 * instead, which makes exact bounds and fields checkable. A lookup that finds nothing is expected
 * to give null, or section 0 with offset 0.
 */
#include "crash/process_maps.h"

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace bbkconv {
namespace {

__attribute__((noinline)) int FirstProbe(int value) { return value * 3 + 1; }
__attribute__((noinline)) int SecondProbe(int value) { return value * 5 + 2; }

std::string ExecutablePath() {
  char path[PATH_MAX];
  // readlink writes no terminating NUL and returns -1 on failure, so the string is built from the
  // returned length, and a failure gives an empty string.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  return std::string(path, length > 0 ? static_cast<std::size_t>(length) : 0);
}

class ProcessMapsTest : public ::testing::Test {
 protected:
  // A failed assertion here keeps the test body from running on maps that were not loaded.
  void SetUp() override { ASSERT_TRUE(maps_->Load()); }
  std::unique_ptr<ProcessMaps> maps_ = std::make_unique<ProcessMaps>();
};

TEST_F(ProcessMapsTest, FindsTheModuleOfCode) {
  const uint64_t address = reinterpret_cast<uint64_t>(&FirstProbe);
  const Module* module = maps_->FindModule(address);
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(std::string(module->path), ExecutablePath());
  // The range is half-open: base belongs to the module, end is the first address after it.
  EXPECT_LE(module->base, address);
  EXPECT_LT(address, module->end);
  EXPECT_EQ(module->build_id_size, 20u);  // the linker's default SHA-1 build id
  EXPECT_EQ(maps_->FindModule(0), nullptr);
}

TEST_F(ProcessMapsTest, FindsTheSectionAndOffsetOfCode) {
  const uint64_t first = reinterpret_cast<uint64_t>(&FirstProbe);
  const uint64_t second = reinterpret_cast<uint64_t>(&SecondProbe);
  const Module* module = maps_->FindModule(first);
  ASSERT_NE(module, nullptr);
  const LogicalAddress a = FindLogicalAddress(module, first);
  const LogicalAddress b = FindLogicalAddress(module, second);
  EXPECT_NE(a.section, 0u);
  EXPECT_EQ(a.section, b.section);
  // The probes may lie in either order. If second is 0x20 below first, both unsigned differences
  // wrap and the casts turn them into -0x20.
  EXPECT_EQ(static_cast<int64_t>(b.offset - a.offset), static_cast<int64_t>(second - first));
  EXPECT_LT(a.offset, module->end - module->base);
}

TEST_F(ProcessMapsTest, GivesZeroOutsideAnyModule) {
  const LogicalAddress none = FindLogicalAddress(nullptr, 0x1234);
  EXPECT_EQ(none.section, 0u);
  EXPECT_EQ(none.offset, 0u);
}

TEST_F(ProcessMapsTest, FindsTheMappingOfTheStack) {
  int on_stack = 0;
  const Mapping* mapping = maps_->FindMapping(reinterpret_cast<uint64_t>(&on_stack));
  ASSERT_NE(mapping, nullptr);
  EXPECT_TRUE(mapping->readable);
  // Paths are handed out as C strings, but the maps text must hold no NUL within text_size().
  EXPECT_EQ(std::string(maps_->text(), maps_->text_size()).find('\0'), std::string::npos);
}

TEST(ProcessMapsParse, ReadsAnonymousMappings) {
  // Anonymous and special mappings hold no module, so nothing is read from them.
  const char text[] =
      "7f0000000000-7f0000002000 rw-p 00000000 00:00 0 \n"
      "7f0000004000-7f0000005000 ---p 00001000 00:00 0                          [stack]\n";
  auto maps = std::make_unique<ProcessMaps>();
  maps->Parse(text, sizeof(text) - 1);
  // This is the last byte of the first mapping. Its end, 0x7f0000002000, already lies in the gap
  // before the second one, so that lookup below must give null.
  const Mapping* first = maps->FindMapping(0x7f0000001fff);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->start, 0x7f0000000000u);
  EXPECT_EQ(first->end, 0x7f0000002000u);
  EXPECT_TRUE(first->readable);
  EXPECT_STREQ(first->path, "");
  const Mapping* second = maps->FindMapping(0x7f0000004000);
  ASSERT_NE(second, nullptr);
  EXPECT_FALSE(second->readable);
  EXPECT_EQ(second->offset, 0x1000u);
  EXPECT_STREQ(second->path, "[stack]");
  EXPECT_EQ(maps->FindMapping(0x7f0000002000), nullptr);
  EXPECT_EQ(maps->module_count(), 0u);
}

}  // namespace
}  // namespace bbkconv
