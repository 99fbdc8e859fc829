// pelorin-desktop's default positioning: with a renderer, the in-process pelorin-vps positions
// the phone's camera frames from their pixels on the sample floor's map; without one, the test
// localiser answers from the tracking pose.
#include <gmock/gmock.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/ChildProcess.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using Json = nlohmann::json;
using ::testing::Contains;
using ::testing::HasSubstr;

class VisualLocateRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir("pelorin-visual-run");
    std::ofstream(dir_ / "wait.json") << R"([{"wait": 12}])";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// The hall's held-out walk for the 12 s after the floor has loaded.
  Json Walk(std::vector<std::string> more) {
    std::vector<std::string> args = {"--fast", "--port", "0", "--walk", PELORIN_SCENARIOS "/walks/heldout-hall.txt", "--scenario",
                                     (dir_ / "wait.json").string(), "--report", (dir_ / "report.json").string()};
    args.insert(args.end(), more.begin(), more.end());
    // Not WithRunDir: that names the test localiser, and the default is under test here.
    args.insert(args.end(), {"--run-dir", (dir_ / ("run-" + std::to_string(++runs_))).string()});
    test::ChildProcess desktop(PELORIN_DESKTOP_BIN, args);
    std::string line;
    lines_.clear();
    while (desktop.ReadLine(line, 120000)) lines_.push_back(line);
    EXPECT_EQ(desktop.Wait(10000), 0) << desktop.Errors();
    return Json::parse(std::ifstream(dir_ / "report.json"));
  }

  std::filesystem::path dir_;
  std::vector<std::string> lines_;
  int runs_ = 0;
};

TEST_F(VisualLocateRunTest, AHeldOutWalkIsLocatedFromThePixelsOfItsFrames) {
  const Json report = Walk({});
  EXPECT_EQ(report["localiser"], "visual");
  EXPECT_THAT(lines_, Contains(HasSubstr("the visual localiser: on the maps in " PELORIN_MAPS_DIR)));
  EXPECT_EQ(report["located"], true);
  EXPECT_LT(report["firstFixSeconds"].get<double>(), 2);
  EXPECT_GE(report["fixes"].get<int>(), 20) << "two frames a second, nearly all positioned";
  EXPECT_LE(report["notPositioned"].get<int>(), report["fixes"].get<int>() / 10);
  // The content camera against the phone's true pose, through pixels, server and fusion.
  EXPECT_LT(report["positionErrorMedianMetres"].get<double>(), 0.05);
}

TEST_F(VisualLocateRunTest, WithoutARendererTheTestLocaliserAnswersFromWhereTheTrackingStarts) {
  setenv("__EGL_VENDOR_LIBRARY_FILENAMES", (dir_ / "no-driver.json").c_str(), 1);
  const Json report = Walk({});
  unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
  EXPECT_EQ(report["localiser"], "test");
  EXPECT_THAT(lines_, Contains(HasSubstr("the test localiser: no renderer (")));
  EXPECT_EQ(report["located"], true);
  EXPECT_EQ(report["notPositioned"], 0);
  EXPECT_LT(report["positionErrorMedianMetres"].get<double>(), 0.05);
}

}  // namespace
}  // namespace pel
