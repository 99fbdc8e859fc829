/*
 * Plays the panels scenario in a child process and checks both the report and the screenshot it
 * names. One test reads the report's shop card, coupon grant and full-size screenshot; the other
 * asks for a pictures folder and compares the copy there with the original. Both decode the image
 * and look for the orange stroke at the same relative point, and both skip when the runner fails
 * for want of a renderer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/assets/ImageConversion.h"
#include "engine/render/Texture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunDir.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using Json = nlohmann::json;

/// Whether the stroke's middle point, drawn at (0.5, 0.521) of the screen from its bottom left,
/// is orange in the picture, where the wall behind it is grey.
void ExpectStrokeMiddle(const Texture& picture) {
  const size_t x = static_cast<size_t>(picture.width) / 2;
  // The height is given from the bottom while rows count from the top, hence 1 - 0.521: a height
  // of 2340 gives row 1121, one of 1170 gives row 560.
  const size_t y = static_cast<size_t>(std::lround(picture.height * (1 - 0.521)));
  // Four bytes a pixel, row after row: the red byte is at this offset and the blue one two further
  // on.
  const size_t at = (y * static_cast<size_t>(picture.width) + x) * 4;
  // A grey pixel has nearly equal channels, so none can pass both the red and the blue limit.
  EXPECT_GT(picture.pixels[at], 200) << "red";
  EXPECT_LT(picture.pixels[at + 2], 120) << "blue";
}

TEST(PanelsRunTest, TheShopCardTheTicketTheStrokeAndItsScreenshot) {
  const std::filesystem::path dir = test::MakeTempDir("pelorin-panels-run");
  const std::string report = (dir / "report.json").string();
  test::ChildProcess desktop(PELORIN_DESKTOP_BIN, test::WithRunDir({"--fast", "--port", "0", "--report", report, "--scenario",
                                                   std::string(PELORIN_SCENARIOS) + "/panels.json"}, dir));
  std::string line;
  while (desktop.ReadLine(line, 120000)) {
  }
  const int status = desktop.Wait(10000);
  const std::string errors = desktop.Errors();
  // Needs both a failed status and the message; a failure for another reason goes on to the
  // assertion, which prints the errors.
  if (status != 0 && errors.find("no renderer") != std::string::npos) GTEST_SKIP() << "no GPU context here";
  ASSERT_EQ(status, 0) << errors;
  std::ifstream in(report);
  const Json r = Json::parse(in);

  // The size is asserted before indexing, because on a const Json an element that is not there
  // must not be read.
  ASSERT_EQ(r["storesShown"].size(), 1u);
  EXPECT_EQ(r["storesShown"][0]["storeId"], "301");
  EXPECT_EQ(r["storesShown"][0]["storeName"], "航站楼咖啡");
  EXPECT_GT(r["storesShown"][0]["comments"].get<int>(), 0);
  ASSERT_EQ(r["grants"].size(), 1u);
  EXPECT_EQ(r["grants"][0]["prop"], "领券中心");
  EXPECT_EQ(r["grants"][0]["couponId"], 1004);
  EXPECT_TRUE(r["grants"][0]["granted"].get<bool>());
  EXPECT_EQ(r["grants"][0]["shown"], "餐饮满100减20");

  ASSERT_EQ(r["screenshots"].size(), 1u);
  // The report names screenshots relative to the run folder, so the folder it gives is put in
  // front.
  const std::filesystem::path shot =
      std::filesystem::path(r["wall"]["runDir"].get<std::string>()) / r["screenshots"][0].get<std::string>();
  EXPECT_EQ(r["screenshots"][0].get<std::string>().rfind("data/StreamingAssets/ScreenShot/p_w_picpath", 0), 0u)
      << "in the run folder, named after the simulated clock's day and time";
  // Binary mode, so that no platform's newline translation changes the image bytes.
  std::ifstream file(shot, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  Texture picture;
  ASSERT_TRUE(LoadImage(picture, bytes.str())) << shot;
  // Without a pictures folder the screen is 1080 by 2340; the other test expects a width of 540.
  ASSERT_EQ(picture.width, 1080);
  ASSERT_EQ(picture.height, 2340);
  ExpectStrokeMiddle(picture);
  std::filesystem::remove_all(dir);
}

TEST(PanelsRunTest, TheScreenshotLandsInThePicturesFolderToo) {
  const std::filesystem::path dir = test::MakeTempDir("pelorin-panels-pictures");
  const std::string report = (dir / "report.json").string();
  const std::filesystem::path pictures = dir / "pictures";
  test::ChildProcess desktop(PELORIN_DESKTOP_BIN, test::WithRunDir({"--fast", "--port", "0", "--report", report, "--pictures",
                                                   pictures.string(), "--scenario",
                                                   std::string(PELORIN_SCENARIOS) + "/panels.json"}, dir));
  std::string line;
  while (desktop.ReadLine(line, 120000)) {
  }
  const int status = desktop.Wait(10000);
  const std::string errors = desktop.Errors();
  if (status != 0 && errors.find("no renderer") != std::string::npos) GTEST_SKIP() << "no GPU context here";
  ASSERT_EQ(status, 0) << errors;
  std::ifstream in(report);
  const Json r = Json::parse(in);
  ASSERT_EQ(r["screenshots"].size(), 1u);
  // The original still lies in the run folder; the pictures folder holds a second file under a
  // longer name.
  const std::filesystem::path shot =
      std::filesystem::path(r["wall"]["runDir"].get<std::string>()) / r["screenshots"][0].get<std::string>();
  const std::string copy = "screenshot-" + shot.filename().string();
  // The list also holds the pictures taken during the run, so the copy is looked for at its end.
  EXPECT_EQ(r["wall"]["pictures"].back(), copy);
  auto read = [](const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
  };
  const std::string original = read(shot);
  // A file that cannot be opened reads as empty, so without this check two absent files would
  // compare as equal.
  EXPECT_FALSE(original.empty());
  EXPECT_EQ(read(pictures / copy), original) << "the same picture, byte for byte";
  Texture picture;
  ASSERT_TRUE(LoadImage(picture, original));
  ASSERT_EQ(picture.width, 540) << "the screen of a run with pictures";
  ExpectStrokeMiddle(picture);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pel
