/*
 * Drives the desktop runner as a child process and checks the JSON report it leaves behind. Each
 * test hands its arguments to Run, which adds the report path, waits for the exit and parses the
 * file; a null result marks a failed run, so tests assert on it before reading keys. Events then
 * cuts the timeline down to the named objects, so that the order of their events can be compared
 * exactly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/ChildProcess.h"
#include "tests/support/RunDir.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using Json = nlohmann::json;
using ::testing::Contains;
using ::testing::ElementsAre;

class MediaRunTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("pelorin-media-run"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// Runs the desktop runner with `args` and a report; returns the report (null when it failed).
  Json Run(std::vector<std::string> args) {
    const std::string report = (dir_ / "report.json").string();
    args.insert(args.end(), {"--fast", "--port", "0", "--report", report});
    test::ChildProcess desktop(PELORIN_DESKTOP_BIN, test::WithRunDir(args, dir_));
    std::string line;
    // Reads the output to its end and drops it, so that Wait comes after the last line.
    while (desktop.ReadLine(line, 120000)) {
    }
    const int status = desktop.Wait(10000);
    EXPECT_EQ(status, 0) << desktop.Errors();
    std::ifstream in(report);
    // Parsed only on status 0, as parsing a missing or half-written file would throw.
    return status == 0 ? Json::parse(in) : Json();
  }
  // Keeps the timeline's order, not the order of `names`, and returns the full event text.
  static std::vector<std::string> Events(const Json& report, const std::vector<std::string>& names) {
    std::vector<std::string> events;
    for (const Json& e : report["timeline"]) {
      const std::string event = e["event"];
      for (const std::string& name : names) {
        // The added space ends the name: "VideoScreen01" matches "VideoScreen01 plays" but neither
        // a longer name nor "placed advertise 2/3: VideoScreen01", where it is not at the start.
        if (event.rfind(name + " ", 0) == 0) events.push_back(event);
      }
    }
    return events;
  }

  std::filesystem::path dir_;
};

TEST_F(MediaRunTest, EveryAdvertisingKindOfTheSampleIsPlaced) {
  const Json report = Run({"--until", "loaded"});
  ASSERT_FALSE(report.is_null());
  EXPECT_EQ(report["placed"]["AdvertiseRoot"], 2) << "the picture board and the guide figure";
  EXPECT_EQ(report["placed"]["VideosRoot"], 1);
  EXPECT_EQ(report["placed"]["GifRoot"], 1);
  // Four objects are placed (2 + 1 + 1) but three are listed, hence the "/3" in the events below.
  EXPECT_EQ(report["lists"]["advertiseList"], 3) << "the guide figure is not listed";
  std::vector<std::string> placed;
  for (const Json& e : report["timeline"]) {
    const std::string event = e["event"];
    if (event.rfind("placed advertise", 0) == 0) placed.push_back(event);
  }
  EXPECT_THAT(placed, ElementsAre("placed advertise 1/3: 免税店广告", "placed advertise 2/3: VideoScreen01",
                                  "placed advertise 3/3: GifScreen01"));
}

TEST_F(MediaRunTest, WalkingPastTheMediaPropsLightsEachAndPlaysTheScreensOnlyWhileNear) {
  const Json report = Run({"--scenario", std::string(PELORIN_SCENARIOS) + "/media-props.json"});
  ASSERT_FALSE(report.is_null());
  EXPECT_EQ(report["outcome"], "ok");
  // ElementsAre wants the exact sequence, so one extra or missing event fails the test, as does a
  // prop lighting up before the previous one goes dark.
  EXPECT_THAT(Events(report, {"免税店广告", "VideoScreen01", "GifScreen01"}),
              ElementsAre("免税店广告 lights up", "免税店广告 goes dark", "VideoScreen01 lights up", "VideoScreen01 plays",
                          "VideoScreen01 goes dark", "VideoScreen01 stops", "GifScreen01 lights up", "GifScreen01 plays",
                          "GifScreen01 goes dark", "GifScreen01 stops"));
  EXPECT_THAT(Events(report, {"CoffeeTitle", "GateGlow"}),
              ElementsAre("CoffeeTitle lights up", "CoffeeTitle goes dark", "GateGlow lights up", "GateGlow goes dark",
                          "GateGlow lights up", "GateGlow goes dark"));
  // Just the figure's last event counts here; it ends lit, in line with the awake list below.
  EXPECT_EQ(Events(report, {"导览员"}).back(), "导览员 lights up");
  EXPECT_THAT(report["activeTips"], Contains("UIDaoShiTextureTips")) << "the tap on the guide figure";
  EXPECT_EQ(report["media"]["awake"], Json::array({"导览员"}));
}

}  // namespace
}  // namespace pel
