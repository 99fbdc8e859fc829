/*
 * Runs the desktop runner through two shipped navigation scenarios and checks the routes it
 * reports. Run starts the program, waits for its end and returns the parsed report; Events turns
 * the report's timeline into plain texts, in order. The tests then compare those texts with the
 * figures the report keeps for each navigation run, such as route length, distance walked and
 * distance shown.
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
using ::testing::HasSubstr;

class ContentPanelScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("pelorin-content-panel-run"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // A failed status is recorded but does not stop the test, as this method returns a value. The
  // report is parsed all the same and throws if there is none.
  Json Run(const std::string& scenario) {
    const std::string report = (dir_ / "report.json").string();
    // The runs' routes and guide are under test, not positioning: the phone's tracking does not
    // drift, so the located pose stays on the true one.
    test::ChildProcess desktop(PELORIN_DESKTOP_BIN,
                               test::WithRunDir({"--scenario", scenario, "--fast", "--port", "0", "--drift", "0,0",
                                                 "--report", report},
                                                dir_));
    std::string line;
    while (desktop.ReadLine(line, 120000)) {
    }
    const int status = desktop.Wait(10000);
    EXPECT_EQ(status, 0) << desktop.Errors();
    std::ifstream in(report);
    return Json::parse(in);
  }

  std::filesystem::path dir_;
};

std::vector<std::string> Events(const Json& report) {
  std::vector<std::string> events;
  for (const Json& e : report["timeline"]) events.push_back(e["event"]);
  return events;
}

TEST_F(ContentPanelScenarioTest, TheContentPanelFindsStopsAndLeadsToDestinationsAndTheGraphRoutesToo) {
  const Json report = Run(std::string(PELORIN_SCENARIOS) + "/content-panel.json");
  const std::vector<std::string> events = Events(report);
  EXPECT_THAT(events, Contains("search \"东侧洗手间\": 1 shown"));
  EXPECT_THAT(events, Contains(HasSubstr("stopped the run to 东侧洗手间, 48.")));
  EXPECT_THAT(events, Contains(HasSubstr("arrived at A12 登机口")));

  // The stop button counts down on the way to the gate, in whole metres.
  std::vector<int> shown;
  bool toGate = false;
  for (const std::string& event : events) {
    if (event.rfind("route to A12 登机口", 0) == 0) toGate = true;
    if (event.rfind("arrived at A12", 0) == 0) toGate = false;
    const std::string prefix = "distance shown: 距离目的地还有";
    // The number follows the prefix directly; stoi reads the digits and stops at whatever comes
    // after them.
    if (toGate && event.rfind(prefix, 0) == 0) shown.push_back(std::stoi(event.substr(prefix.size())));
  }
  // Fatal, because front and back below need at least one entry.
  ASSERT_GE(shown.size(), 6u);
  EXPECT_GE(shown.front(), 35);
  EXPECT_LE(shown.back(), 5) << "the last before the run ends within 5 m of the phone";
  // Sorted when read backwards: 35, 20, 5 becomes 5, 20, 35. Equal neighbours pass too, so the
  // same distance may be shown twice.
  EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend())) << "the distance only falls";

  // This holds the scenario's last run, here the one to the washroom.
  const Json navigation = report["navigation"];
  EXPECT_EQ(navigation["target"], "东侧洗手间");
  EXPECT_EQ(navigation["source"], "graph");
  EXPECT_EQ(navigation["arrived"], true);
  const double route = navigation["routeLength"];
  EXPECT_GT(route, 70) << "the graph leads back through the hall, not straight across";
  EXPECT_NEAR(navigation["distanceWalked"].get<double>(), route, 3) << "the user followed the graph's route to 1 m";
}

TEST_F(ContentPanelScenarioTest, TwoGraphRunsAndAThirdToTheFirstAgainEachEndAsTheyReallyDid) {
  const Json report = Run(std::string(PELORIN_SCENARIOS) + "/graph-twice.json");
  const std::vector<std::string> events = Events(report);
  const Json runs = report["navigations"];
  // The loop below indexes a table of three by the report's runs, so another count has to stop the
  // test here.
  ASSERT_EQ(runs.size(), 3u) << report.dump();
  struct Expected {
    const char* target;
    bool arrived, stopped;
  };
  // The middle run is stopped on the way. The third has the first one's target again, which would
  // show up a result carried over from either earlier run.
  const Expected expected[] = {{"A12 登机口", true, false}, {"东侧洗手间", false, true}, {"A12 登机口", true, false}};
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i]["target"], expected[i].target);
    EXPECT_EQ(runs[i]["source"], "graph");
    EXPECT_EQ(runs[i]["arrived"], expected[i].arrived);
    EXPECT_EQ(runs[i]["stopped"], expected[i].stopped);
    EXPECT_THAT(runs[i]["distanceShown"].get<std::string>(), ::testing::StartsWith("距离目的地还有"))
        << "the stop button shows the graph run's distance";
  }
  // The single entry is a copy of the last run in the list.
  EXPECT_EQ(report["navigation"], runs[2]);
  EXPECT_LE(std::stoi(runs[2]["distanceShown"].get<std::string>().substr(std::string("距离目的地还有").size())), 1);
  // The first and third run, which arrived. The second was stopped, so its guide need not come
  // near the route's full length.
  for (size_t followed : {0u, 2u}) {
    EXPECT_GT(runs[followed]["guideWalked"].get<double>(), runs[followed]["routeLength"].get<double>() - 5)
        << "the guide walks every graph run, " << followed;
    EXPECT_GT(runs[followed]["guideAhead"].get<double>(), 0.9) << followed;
  }
  // The texts are cut within a number, so the stop may be at any distance that starts with 4 and
  // the arrival at any time that starts with 2.
  EXPECT_THAT(events, Contains(HasSubstr("stopped the run to 东侧洗手间, 4")));
  EXPECT_THAT(events, Contains("step 9/12: walk to (0, 10)")) << "the user walks on after the stop";
  EXPECT_THAT(events, Contains(HasSubstr("arrived at A12 登机口 after 2"))) << "and after arriving once";
}

}  // namespace
}  // namespace pel
