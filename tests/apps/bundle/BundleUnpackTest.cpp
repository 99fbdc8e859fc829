/*
 * Runs the bundle tool's unpack command as a child process on archives made for each test, then
 * checks the exit status, the error text and what is left on disk. Unpack packs the given members
 * into an archive in the test's own temporary directory and returns the outcome; FilesOut then
 * tells how much reached the output directory beside it. The last test starts the tool itself,
 * because its archive is unpacked under a memory limit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/assets/ZipArchive.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

namespace fs = std::filesystem;

class BundleUnpackTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("pelorin-unpack"); }
  void TearDown() override { fs::remove_all(dir_); }
  struct Outcome {
    int exit;
    std::string errors;
  };
  // Options go between the command and the two paths. The output directory is not cleared here, so
  // a test that unpacks twice either removes it or expects the earlier files to be there.
  Outcome Unpack(const std::vector<std::pair<std::string, std::string>>& members, std::vector<std::string> options = {}) {
    std::string bundle = (dir_ / "b.pelorin").string();
    EXPECT_TRUE(WriteZipFile(bundle, members));
    std::vector<std::string> args{"unpack"};
    args.insert(args.end(), options.begin(), options.end());
    args.insert(args.end(), {bundle, (dir_ / "out").string()});
    test::ChildProcess tool(PELORIN_BUNDLE_BIN, args);
    int exit = tool.Wait();
    return {exit, tool.Errors()};
  }
  // Directories do not count, so a tool that had made only empty folders would still give 0. The
  // check for existence comes first because iterating a missing directory throws.
  size_t FilesOut() const {
    if (!fs::exists(dir_ / "out")) return 0;
    size_t n = 0;
    for (const auto& e : fs::recursive_directory_iterator(dir_ / "out")) n += e.is_regular_file();
    return n;
  }
  fs::path dir_;
};

TEST_F(BundleUnpackTest, RefusesNamesThatCannotBeFilesWithOneLineAndWritesNothing) {
  // 300 bytes break the limit on one part. The long path is 25 times 201 bytes plus one, 5026 in
  // all, with parts of 200, so it breaks the limit on the whole path and not the one on a part.
  std::string longPart(300, 'n');
  std::string longPath;
  for (int i = 0; i < 25; ++i) longPath += std::string(200, 'p') + "/";
  longPath += "f";
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> members;
    // Text that the error line must contain. For the long path it is the first 40 bytes, so a
    // shortened name passes as well.
    std::string named;
  };
  // In the first two cases and the last, a good member comes before the bad one: finding no files
  // shows that the names are checked before anything is written. The line break has to come out as
  // the four characters \x0a, or the error would take two lines.
  const Case cases[] = {
      {"a name part over 255 bytes", {{"ok.txt", "1"}, {"x/" + longPart, "2"}}, "x/" + longPart},
      {"a path over 4096 bytes", {{"ok.txt", "1"}, {longPath, "2"}}, longPath.substr(0, 40)},
      {"a file and then a member below it", {{"a", "1"}, {"a/b", "2"}}, "\"a/b\""},
      {"a member below a later file", {{"a/b", "1"}, {"a", "2"}}, "\"a/b\""},
      {"a line break in the name", {{"ok.txt", "1"}, {"a\n/" + longPart, "2"}}, "a\\x0a/"},
  };
  for (const Case& c : cases) {
    fs::remove_all(dir_ / "out");
    Outcome out = Unpack(c.members);
    EXPECT_EQ(out.exit, 1) << c.what;
    EXPECT_EQ(out.errors.find("pelorin-bundle: member "), 0u) << c.what << ": " << out.errors;
    EXPECT_NE(out.errors.find(c.named), std::string::npos) << c.what << ": " << out.errors;
    EXPECT_EQ(std::count(out.errors.begin(), out.errors.end(), '\n'), 1) << c.what << ": " << out.errors;
    EXPECT_EQ(FilesOut(), 0u) << c.what;
  }
}

TEST_F(BundleUnpackTest, AMemberThatCannotBeWrittenLeavesTheEarlierOnesWhole) {
  // A directory with something in it already stands where the file "second" should go, so the name
  // is fine and the failure comes only while writing.
  fs::create_directories(dir_ / "out/second/inside");
  Outcome out = Unpack({{"first", std::string(1000, 'x')}, {"second", "2"}, {"third", "3"}});
  EXPECT_EQ(out.exit, 1);
  EXPECT_EQ(out.errors.find("pelorin-bundle: member \"second\" cannot be written"), 0u) << out.errors;
  EXPECT_EQ(fs::file_size(dir_ / "out/first"), 1000u);
  EXPECT_TRUE(fs::is_directory(dir_ / "out/second/inside"));
  EXPECT_FALSE(fs::exists(dir_ / "out/third"));
}

TEST_F(BundleUnpackTest, TheTotalCapIsSettableAndRefusesBeforeWriting) {
  // Each member fits under 1000 bytes alone, but together they make 1200, so it is the sum that is
  // refused. A cap of exactly 1200 lets them through.
  const std::vector<std::pair<std::string, std::string>> members{{"a", std::string(600, 'a')}, {"b", std::string(600, 'b')}};
  Outcome refused = Unpack(members, {"--max-bytes", "1000"});
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.errors.find("more than 1000"), std::string::npos) << refused.errors;
  EXPECT_EQ(FilesOut(), 0u);
  Outcome fits = Unpack(members, {"--max-bytes", "1200"});
  EXPECT_EQ(fits.exit, 0) << fits.errors;
  EXPECT_EQ(FilesOut(), 2u);
  // A value that is no number is a usage error with status 2, apart from the 1 of a refused
  // bundle.
  EXPECT_EQ(Unpack(members, {"--max-bytes", "lots"}).exit, 2);
}

TEST_F(BundleUnpackTest, AMemberLargerThanTheMemoryAllowedIsStreamedToDiskAndTheCapStays) {
  // 500 MiB of zeros, which pack into less than 1 MiB, so the test needs little disk for the
  // archive. The member is larger than the address space the tool gets below.
  const size_t size = size_t{500} << 20;
  ASSERT_TRUE(WriteZipFile((dir_ / "big.pelorin").string(), {{"zeros.bin", std::string(size, '\0')}}));
  EXPECT_LT(fs::file_size(dir_ / "big.pelorin"), size_t{1} << 20);
  // 300 MiB of address space: the program, its libraries and a piece at a time, not the member.
  const std::string unpack = "ulimit -v 307200 && exec " + std::string(PELORIN_BUNDLE_BIN) + " unpack " +
                             (dir_ / "big.pelorin").string() + " " + (dir_ / "out").string();
  // The limit is set in a shell that then becomes the tool, so it binds the tool and not the test,
  // which holds the whole member while packing.
  test::ChildProcess tool("/bin/sh", {"-c", unpack});
  EXPECT_EQ(tool.Wait(60000), 0) << tool.Errors();
  EXPECT_EQ(fs::file_size(dir_ / "out" / "zeros.bin"), size);
  std::ifstream out(dir_ / "out" / "zeros.bin", std::ios::binary);
  out.seekg(static_cast<std::streamoff>(size) - 4096);
  // Filled with x first, so that a read that brings nothing cannot pass for the zeros expected.
  std::string tail(4096, 'x');
  out.read(tail.data(), 4096);
  EXPECT_EQ(tail, std::string(4096, '\0'));

  fs::remove_all(dir_ / "out");
  // One byte below the member's size, without the memory limit: the cap also holds for a member
  // that is streamed.
  test::ChildProcess capped(PELORIN_BUNDLE_BIN,
                            {"unpack", "--max-bytes", std::to_string(size - 1), (dir_ / "big.pelorin").string(),
                             (dir_ / "out").string()});
  EXPECT_EQ(capped.Wait(), 1);
  EXPECT_EQ(FilesOut(), 0u);
}

}  // namespace
}  // namespace pel
