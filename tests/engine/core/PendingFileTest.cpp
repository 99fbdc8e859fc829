/*
 * Replaces a file several ways and checks after each that the path reads as the whole old or whole
 * new contents, with the directory's entry count exposing leftovers.
 */
#include "engine/core/PendingFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/FileSizeLimit.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

std::string Read(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

size_t FilesIn(const std::filesystem::path& dir) {
  return static_cast<size_t>(std::distance(std::filesystem::directory_iterator(dir), {}));
}

TEST(PendingFileTest, TheNameHoldsTheOldFileOrTheWholeNewOneNeverAPart) {
  auto dir = test::MakeTempDir("pelorin-pending");
  const std::string path = (dir / "bundle").string();
  ASSERT_TRUE(WriteFileWhole(path, "old"));
  {
    PendingFile left(path, std::string(5000, 'n'));
    ASSERT_TRUE(left.written());
    EXPECT_EQ(Read(path), "old") << "until committed";
  }
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(FilesIn(dir), 1u) << "an uncommitted file is removed";
  {
    // The limit of 1000 lies below the 5000 bytes to be written, so the write is cut short. It has
    // to end with this scope, because the later WriteFileWhole of 5000 bytes expects to succeed.
    test::FileSizeLimit full(1000);
    PendingFile cut(path, std::string(5000, 'n'));
    EXPECT_FALSE(cut.written());
    EXPECT_FALSE(cut.Commit()) << "a file that did not reach the disk whole is never named";
    EXPECT_NE(cut.error().find("cannot write"), std::string::npos) << cut.error();
  }
  EXPECT_EQ(Read(path), "old");
  EXPECT_EQ(FilesIn(dir), 1u);
  ASSERT_TRUE(WriteFileWhole(path, std::string(5000, 'n')));
  EXPECT_EQ(Read(path), std::string(5000, 'n'));
  EXPECT_EQ(FilesIn(dir), 1u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pel
