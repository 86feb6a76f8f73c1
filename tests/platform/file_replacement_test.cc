#include "platform/file_replacement.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/platform/file_faults.h"
#include "tests/test_util.h"

namespace bbkconv_test {
namespace {

using bbkconv::FileReplacement;
using Bytes = std::vector<uint8_t>;
using Method = FileReplacement::Method;

bool WriteBytes(FileReplacement* replacement, const Bytes& bytes) {
  return replacement->file()->WriteAll(bytes.data(), bytes.size()) == bytes.size();
}

// Where the file system offers unnamed files the new version has no name
// until Commit; elsewhere it is a named temporary of this process.
TEST(FileReplacementTest, TemporaryIsUnnamedOrNamedForThisProcess) {
  const std::string named = ".f.bbkconv-tmp-" + std::to_string(getpid()) + "-0";
  struct Case {
    const char* name;
    bool unnamed;
    bool existing;
    std::vector<std::string> while_writing;
  };
  const Case cases[] = {
      {"unnamed, new file", true, false, {}},
      {"unnamed, existing file", true, true, {"f"}},
      {"named, new file", false, false, {named}},
      {"named, existing file", false, true, {named, "f"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    if (c.existing) WriteFileBytes(dir.File("f"), {1});
    bbkconv::FileFaultPlan plan;
    plan.unnamed_temporaries = c.unnamed;
    bbkconv::SetFileFaultPlan(&plan);
    FileReplacement replacement;
    ASSERT_TRUE(replacement.Create(dir.File("f").c_str()));
    EXPECT_EQ(replacement.method(), c.unnamed ? Method::kUnnamed : Method::kNamed);
    ASSERT_TRUE(WriteBytes(&replacement, {7, 8}));
    EXPECT_EQ(DirectoryNames(dir.path()), c.while_writing);
    EXPECT_TRUE(replacement.Commit());
    bbkconv::SetFileFaultPlan(nullptr);
    EXPECT_EQ(DirectoryNames(dir.path()), std::vector<std::string>{"f"});
    EXPECT_EQ(ReadFileBytes(dir.File("f")), (Bytes{7, 8}));
  }
}

// A link is followed to the file it names, which is replaced (or created)
// while the link stays; a device, and a descriptor's entry that leads to no
// name, are written in place.
TEST(FileReplacementTest, FollowsLinksAndWritesInPlaceWhatHasNoNameToReplace) {
  ScratchDir dir;
  WriteFileBytes(dir.File("real"), {1, 2, 3});
  std::filesystem::create_symlink("real", dir.File("link"));
  std::filesystem::create_symlink("sub/../absent", dir.File("dangling"));
  std::filesystem::create_directory(dir.File("sub"));
  const int unnamed = open(dir.path().c_str(), O_TMPFILE | O_RDWR, 0600);
  struct Case {
    const char* name;
    std::string target;
    Method method;
    std::string holder;  // the file that then holds the bytes
  };
  std::vector<Case> cases = {
      {"link to a file", dir.File("link"), Method::kUnnamed, dir.File("real")},
      {"link to nothing", dir.File("dangling"), Method::kUnnamed, dir.File("absent")},
      {"device", "/dev/null", Method::kInPlace, ""},
  };
  if (unnamed >= 0) {
    const std::string entry = "/proc/self/fd/" + std::to_string(unnamed);
    cases.push_back({"entry of an unnamed file", entry, Method::kInPlace, entry});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileReplacement replacement;
    ASSERT_TRUE(replacement.Create(c.target.c_str()));
    EXPECT_EQ(replacement.method(), c.method);
    ASSERT_TRUE(WriteBytes(&replacement, {9}));
    ASSERT_TRUE(replacement.Commit());
    if (!c.holder.empty()) {
      EXPECT_EQ(ReadFileBytes(c.holder), Bytes{9});
    }
  }
  if (unnamed >= 0) close(unnamed);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link")));
  EXPECT_TRUE(std::filesystem::is_symlink(dir.File("dangling")));
  struct stat device;
  ASSERT_EQ(stat("/dev/null", &device), 0);
  EXPECT_TRUE(S_ISCHR(device.st_mode));
  EXPECT_EQ(DirectoryNames(dir.path()),
            (std::vector<std::string>{"absent", "dangling", "link", "real", "sub"}));
}

// Of two replacements of one file, each is stored whole and the one put in
// place last stays, for either kind of temporary.
TEST(FileReplacementTest, LaterCommitOfTheSameTargetStays) {
  for (const bool unnamed : {true, false}) {
    for (const bool existing : {true, false}) {
      SCOPED_TRACE(std::string(unnamed ? "unnamed" : "named") +
                   (existing ? ", existing" : ", new"));
      ScratchDir dir;
      const std::string path = dir.File("f");
      if (existing) WriteFileBytes(path, {1});
      bbkconv::FileFaultPlan plan;
      plan.unnamed_temporaries = unnamed;
      bbkconv::SetFileFaultPlan(&plan);
      FileReplacement first;
      FileReplacement second;
      ASSERT_TRUE(first.Create(path.c_str()));
      ASSERT_TRUE(second.Create(path.c_str()));
      ASSERT_TRUE(WriteBytes(&first, Bytes(100, 'a')));
      ASSERT_TRUE(WriteBytes(&second, Bytes(50, 'b')));
      EXPECT_TRUE(second.Commit());
      EXPECT_TRUE(first.Commit());
      bbkconv::SetFileFaultPlan(nullptr);
      EXPECT_EQ(ReadFileBytes(path), Bytes(100, 'a'));
      EXPECT_EQ(DirectoryNames(dir.path()), std::vector<std::string>{"f"});
    }
  }
}

}  // namespace
}  // namespace bbkconv_test
