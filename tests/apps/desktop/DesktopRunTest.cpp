/*
 * Starts the desktop runner with many different command lines and checks its exit status, its
 * printed lines, its error text and the JSON report it writes. Run is the common path: it gathers
 * the output to the end, then the status and the errors. Scenario and Walk write input files for
 * it, and Report reads the file that ReportPath names. That file is the same for all runs of a
 * test, so a report must be read before the next run replaces it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/ChildProcess.h"
#include "tests/support/RunDir.h"
#include "tests/support/Loopback.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using Json = nlohmann::json;
using ::testing::Contains;
using ::testing::HasSubstr;

// The lines are standard output in order, where the timeline is printed; complaints are kept apart
// in errors. The status stays -1 until the process has been waited for.
struct RunResult {
  int status = -1;
  std::vector<std::string> lines;
  std::string errors;
};

class DesktopRunTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("pelorin-desktop-test"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // The test's directory is passed on as the run directory. Nothing is judged here, since many
  // tests expect the run to fail.
  RunResult Run(const std::vector<std::string>& args) {
    test::ChildProcess desktop(PELORIN_DESKTOP_BIN, test::WithRunDir(args, dir_));
    RunResult result;
    std::string line;
    while (desktop.ReadLine(line, 120000)) result.lines.push_back(line);
    result.status = desktop.Wait(10000);
    result.errors = desktop.Errors();
    return result;
  }
  // Numbered from scenario1.json upwards, so a table of cases can write all its files before the
  // first of them is run.
  std::string Scenario(const std::string& steps) {
    const std::string path = (dir_ / ("scenario" + std::to_string(++scenarios_) + ".json")).string();
    std::ofstream(path) << steps;
    return path;
  }
  // Has one fixed name, unlike the scenarios: a second call in the same test would replace the
  // first walk.
  std::string Walk(const std::string& lines) {
    const std::string path = (dir_ / "walk.txt").string();
    std::ofstream(path) << lines;
    return path;
  }
  Json Report() const {
    std::ifstream in(dir_ / "report.json");
    return Json::parse(in);
  }
  std::string ReportPath() const { return (dir_ / "report.json").string(); }

  std::filesystem::path dir_;
  int scenarios_ = 0;
};

TEST_F(DesktopRunTest, TheSampleFloorLoadsAndTheReportMatchesTheSampleData) {
  const Json scenes = Json::parse(std::ifstream(PELORIN_SAMPLE_SCENES))["sceneList"];
  // Expected counts are taken from the sample data, so they follow when it changes. One item can
  // bring several models: an item with two props of 2 and 3 entries in threeDList adds 5.
  int targets = 0;
  int models = 0;
  for (const Json& item : scenes) {
    const std::string type = item["sceneInfo"]["sceneType"];
    targets += type == "target";
    if (type == "props" || type == "game") {
      for (const Json& props : item["propsList"]) models += static_cast<int>(props["threeDList"].size());
    }
  }
  RunResult run = Run({"--fast", "--until", "loaded", "--report", ReportPath()});
  ASSERT_EQ(run.status, 0) << run.errors;
  const Json report = Report();
  EXPECT_EQ(report["loaded"], true);
  EXPECT_EQ(report["outcome"], "ok");
  EXPECT_EQ(report["arCount"], scenes.size());
  // The same totals are looked for in three places: what was placed in the scene, the module's own
  // lists and the timeline.
  EXPECT_EQ(report["placed"]["TargetsRoot"], targets);
  EXPECT_EQ(report["placed"]["PropsRoot"], models);
  EXPECT_EQ(report["lists"]["targetList"], targets);
  EXPECT_EQ(report["lists"]["propList"], models);
  EXPECT_EQ(report["placed"]["VideosRoot"], 1) << "the floor's own screen";
  EXPECT_EQ(report["placed"]["GifRoot"], 1);
  std::vector<std::string> events;
  for (const Json& e : report["timeline"]) events.push_back(e["event"]);
  EXPECT_THAT(events, Contains(HasSubstr("model list: 1 floor model")));
  // The total comes from the data, but the split by type is written out and adds up to 16, so a
  // change to the sample floor needs this line changed too.
  EXPECT_THAT(events, Contains("scene list: " + std::to_string(scenes.size()) + " items (4 advertise, 3 game, 6 props, 3 target)"));
  EXPECT_THAT(events, Contains(HasSubstr("placed props " + std::to_string(models) + "/" + std::to_string(models))));
  EXPECT_EQ(events.back(), "loaded: the loading bar is full");
  // The report alone could be written at the end; this shows that progress also reaches standard
  // output.
  EXPECT_THAT(run.lines, Contains(HasSubstr("loading bar 100%"))) << "the timeline is printed as it goes";
}

TEST_F(DesktopRunTest, AScenarioWalksToTheActivityPropAndOpensItsPanelWhichTheBackKeyDoesNotClose) {
  RunResult run = Run({"--fast", "--scenario", std::string(PELORIN_SCENARIOS) + "/activity-panel.json", "--report", ReportPath()});
  ASSERT_EQ(run.status, 0) << run.errors;
  const Json report = Report();
  EXPECT_THAT(report["awake"], Contains("游戏活动")) << "the user's proxy woke the prop";
  EXPECT_THAT(report["activePanels"], Contains("ActivityPanel"));
  // The scenario presses the back key while the panel is open, and the map would be gone if that
  // had taken effect.
  EXPECT_EQ(report["mapShown"], true) << "Escape is ignored while the activity panel plays";
  EXPECT_EQ(report["signalIndex"], 3) << "the simulated phone keeps locating";
  EXPECT_THAT(run.lines, Contains(HasSubstr("scenario done")));
}

TEST_F(DesktopRunTest, AFingerOnAGamePropThroughTheCameraPutsItToSleep) {
  // The first run only walks up to the game and shows that this wakes it. Without that, the second
  // run would pass even if the game had never been awake.
  RunResult walk = Run({"--fast", "--scenario", Scenario(R"([{"walkToObject": "拼图游戏"}, {"wait": 0.5}])"), "--report", ReportPath()});
  ASSERT_EQ(walk.status, 0) << walk.errors;
  EXPECT_THAT(Report()["awake"], Contains("拼图游戏"));
  RunResult tap = Run({"--fast", "--scenario", std::string(PELORIN_SCENARIOS) + "/tap-a-game.json", "--report", ReportPath()});
  ASSERT_EQ(tap.status, 0) << tap.errors;
  EXPECT_THAT(Report()["awake"], testing::Not(Contains("拼图游戏")));
}

TEST_F(DesktopRunTest, WhatCannotBeDoneEndsTheRunWithOneClearLine) {
  // The error is the start of the message or the whole of it, without the program's name, which
  // the check below puts in front.
  struct Case {
    std::string name;
    std::vector<std::string> args;
    std::string error;
  };
  const std::string refused = test::RefusedBase();
  const std::string walk = Walk("1 0 1 0 0 0 1 0 0 0 1 0 1.5 0\n2 1000 1 0 0 0 1 0 0 0 1 1e30 1.5 0\n");
  // The faults span the scenario's names, its order of steps, the backend and a recorded walk.
  // Where a step fails, the message gives its number counted from 1, so the unreachable point
  // after a short wait is step 2. For a misspelt name the closest known one is offered. The NUL is
  // an escape in the JSON file and must come out as an escape again, since the raw byte could cut
  // the message short.
  const std::vector<Case> cases = {
      {"unknown name", {"--scenario", Scenario(R"([{"walkToObject": "领卷中心"}])")},
       "step 1 (walk to 领卷中心): no item or object named \"领卷中心\"; close: \"领券中心\""},
      {"unreachable point", {"--scenario", Scenario(R"([{"wait": 0.5}, {"walkTo": [0, -40]}])")},
       "step 2 (walk to (0, -40)): "},
      {"unreachable backend", {"--backend", refused}, "cannot reach the backend at " + refused},
      {"unknown tap, at once", {"--scenario", Scenario(R"([{"tap": "宝相"}])")},
       "step 1 (tap 宝相): no item or object named \"宝相\"; close: \"宝箱\""},
      {"unknown entry", {"--scenario", Scenario(R"([{"navigate": "不存在"}])")},
       "step 1 (navigate to 不存在): no entry named \"不存在\" in the content panel"},
      {"unknown destination", {"--scenario", Scenario(R"([{"navigate": "不存在", "source": "graph"}])")},
       "step 1 (navigate to 不存在 over the waypoint graph): no navigation destination named \"不存在\" (there are \"A12 登机口\""},
      {"following without a run", {"--scenario", Scenario(R"([{"follow": true}])")},
       "step 1 (follow the route): no navigation run was started"},
      {"a NUL in a name", {"--scenario", Scenario(R"([{"walkToObject": "a\u0000b"}])")},
       R"(step 1 (walk to a\u0000b): no item or object named "a\u0000b")"},
      {"a walk far off the floor", {"--walk", walk}, walk + " line 2: the position (1e+30, 1.5, 0) lies more than 50 m outside the floor"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    // The loop ends with --report, so the path pushed right after it becomes that option's value.
    // The 60 seconds keep a case that is not refused from running on.
    for (const char* extra : {"--fast", "--seconds", "60", "--report"}) args.push_back(extra);
    args.push_back(ReportPath());
    RunResult run = Run(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_THAT(run.errors, HasSubstr("pelorin-desktop: " + c.error));
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    // A failed run still writes its report, and the failure must be in there as well as in the
    // status.
    EXPECT_NE(Report()["outcome"], "ok");
  }
}

TEST_F(DesktopRunTest, ABoundReachedWithoutItsConditionFailsAndAnEmptyScenarioEndsOnceLoaded) {
  // Nothing listens at 127.0.0.3, so no fix can come.
  RunResult unlocated = Run({"--fast", "--until", "located", "--vps", "127.0.0.3", "--scenario", Scenario(R"([{"wait": 0.5}])"),
                             "--seconds", "6", "--report", ReportPath()});
  // The scenario takes half a second, yet the run goes on to 6 s: with --until the condition has
  // to be met, and finished steps do not stand in for it.
  EXPECT_EQ(unlocated.status, 1);
  EXPECT_THAT(unlocated.errors, HasSubstr("pelorin-desktop: --until located: no location fix within 6 s"));
  EXPECT_EQ(Report()["located"], false);
  EXPECT_THAT(Report()["outcome"].get<std::string>(), HasSubstr("no location fix"));

  // An empty list is valid and has nothing to wait for, so the run ends well as soon as the floor
  // has loaded.
  RunResult empty = Run({"--fast", "--scenario", Scenario("[]"), "--report", ReportPath()});
  ASSERT_EQ(empty.status, 0) << empty.errors;
  const Json report = Report();
  EXPECT_EQ(report["loaded"], true);
  EXPECT_EQ(report["timeline"].back()["event"], "the scenario has no steps: the run ends once loaded");
}

// A step that cannot be reached fails the run, so status 0 is enough to show that all stops can be
// walked to. The bound is 1800 s because the walk is long.
TEST_F(DesktopRunTest, TheMappingWalkReachesEveryStopOnTheFloor) {
  // The walk alone: simulated fixes spare the camera frames it is recorded with.
  RunResult run = Run({"--fast", "--positioning", "simulated", "--seconds", "1800", "--scenario",
                       std::string(PELORIN_SCENARIOS) + "/mapping-walk.json", "--report", ReportPath()});
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(Report()["outcome"], "ok");
}

TEST_F(DesktopRunTest, ANavigationRunLeadsRoundTheCornerToItsDestinationWithTheGuideAhead) {
  // The guide and the route are under test, not positioning: the phone's tracking does not drift.
  RunResult run = Run({"--fast", "--scenario", std::string(PELORIN_SCENARIOS) + "/navigate.json", "--drift", "0,0",
                       "--report", ReportPath()});
  ASSERT_EQ(run.status, 0) << run.errors;
  // The scenario also leads to the gate, which the printed lines are checked for at the end; this
  // entry is about the last run, to the washroom.
  const Json navigation = Report()["navigation"];
  EXPECT_EQ(navigation["target"], "东侧洗手间");
  EXPECT_EQ(navigation["arrived"], true);
  const double route = navigation["routeLength"];
  EXPECT_GT(route, 48 + 5) << "the corridor is entered round the hall's corner, not straight from the entrance";
  // Following ends 5 m before the destination. For a route of 60 m the user walks 53.5 to 56.5 m,
  // and at 1.2 m/s the 55 m take about 45.8 s, give or take 3.
  EXPECT_NEAR(navigation["distanceWalked"].get<double>(), route - 5, 1.5) << "the user followed the route to 5 m";
  EXPECT_NEAR(navigation["seconds"].get<double>(), (route - 5) / 1.2, 3) << "at walking speed";
  // The guide may be up to 8 m short of the full route when the run ends, as the user stops 5 m
  // before it.
  EXPECT_GT(navigation["guideWalked"].get<double>(), route - 8);
  EXPECT_GT(navigation["guideAhead"].get<double>(), 0.9);
  EXPECT_GT(navigation["guideInView"].get<double>(), 0.6) << "the phone is held tilted down while following";
  EXPECT_GT(navigation["ribbonInView"].get<double>(), 0.9);
  EXPECT_THAT(run.lines, Contains(HasSubstr("arrived at A12 登机口")));
}

TEST_F(DesktopRunTest, AStopPressedDuringTheEntranceIsIgnoredOnTheTimelineAndALookAfterAWalkEnds) {
  // The first stop follows the navigation at once, while the guide is still coming in; the second
  // comes a second later. The walk and the look after them must end too, or the run would reach
  // its bound of 30 s and fail.
  const std::string steps = R"([{"navigate": "问询台"}, {"stop": true}, {"wait": 1}, {"stop": true},
                                {"walkToObject": "宝箱"}, {"look": "免税店广告"}])";
  RunResult run = Run({"--fast", "--seconds", "30", "--scenario", Scenario(steps), "--report", ReportPath()});
  ASSERT_EQ(run.status, 0) << run.errors;
  const auto ignored = std::find_if(run.lines.begin(), run.lines.end(), [](const std::string& line) {
    return line.find("the stop button was pressed during the guide's entrance: ignored, the run to 问询台 goes on") !=
           std::string::npos;
  });
  const auto stopped = std::find_if(run.lines.begin(), run.lines.end(), [](const std::string& line) {
    return line.find("stopped the run to 问询台") != std::string::npos;
  });
  // Both lines must exist before their places are compared. The iterators point into the same
  // list, so the smaller one was printed first.
  ASSERT_NE(ignored, run.lines.end());
  ASSERT_NE(stopped, run.lines.end());
  EXPECT_LT(ignored, stopped) << "the second press, once the guide is in, stops the run";
  const Json navigation = Report()["navigation"];
  EXPECT_EQ(navigation["stopped"], true);
  EXPECT_EQ(navigation["arrived"], false);
  // A run stopped by the first press would have lasted less than the second's wait.
  EXPECT_GT(navigation["seconds"].get<double>(), 1);
}

TEST_F(DesktopRunTest, ARunReplaysEventForEventWithPicturesOrWithout) {
  // A game dealt at random and played by its scripted player, the phone positioned all along.
  const std::vector<std::string> args = {"--fast", "--start", "6,21", "--seed", "7", "--report", ReportPath(),
                                         "--scenario", Scenario(R"([{"wait": 6}, {"play": "拼图游戏"}, {"wait": 1}])")};
  RunResult plain = Run(args);
  ASSERT_EQ(plain.status, 0) << plain.errors;
  // Read now, because the second run writes its report to the same path.
  Json first = Report();
  std::vector<std::string> pictured = args;
  // Taking pictures costs real time, so this run differs from the first in pace but must not
  // differ in what happens.
  pictured.insert(pictured.end(), {"--pictures", (dir_ / "pictures").string()});
  RunResult second = Run(pictured);
  ASSERT_EQ(second.status, 0) << second.errors;
  Json again = Report();
  EXPECT_GT(again["wall"]["seconds"].get<double>(), 0);
  EXPECT_FALSE(again["wall"]["pictures"].empty());
  // What depends on the real machine, such as elapsed time and the pictures taken, is kept under
  // this one key. With it removed, the rest must be equal to the last value.
  first.erase("wall");
  again.erase("wall");
  ASSERT_EQ(first["games"].size(), 1u);
  // Two fixes a second with a margin of four: a timeline that ends at 20 s needs more than 36. It
  // makes sure that positioning was at work in the runs compared.
  EXPECT_GT(first["fixes"].get<int>(), 2 * first["timeline"].back()["t"].get<int>() - 4) << "two requests a simulated second";
  EXPECT_EQ(first, again) << Json::diff(first, again).dump(1);
}

TEST_F(DesktopRunTest, ATakenBackendPortIsOneLineAndAFailure) {
  // Holds the port until the test ends. A port named on the command line is not swapped for a free
  // one, so the run must fail.
  test::HeldPort held;
  const std::string port = std::to_string(held.port());
  RunResult run = Run({"--fast", "--until", "loaded", "--port", port});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.errors, HasSubstr("pelorin-desktop: cannot start the backend on 127.0.0.1:" + port + ":"));
  EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
}

TEST_F(DesktopRunTest, TwoRunsAtOnceOnTheDefaultPortsBothSucceedAndReplayAlike) {
  // The later run finds the default ports taken and takes free ones.
  std::vector<std::unique_ptr<test::ChildProcess>> runs;
  // Both processes are started before either is read, so they overlap and compete for the default
  // ports. Each has its own report and run directory, since sharing those would mix up their
  // files.
  for (const std::string run : {"1", "2"}) {
    runs.push_back(std::make_unique<test::ChildProcess>(
        PELORIN_DESKTOP_BIN, std::vector<std::string>{"--fast", "--localiser", "test", "--scenario",
                                                      std::string(PELORIN_SCENARIOS) + "/pictures.json", "--report",
                                                      (dir_ / ("report-" + run + ".json")).string(),
                                                      "--run-dir", (dir_ / ("run-" + run)).string()}));
  }
  std::vector<Json> reports;
  for (const auto& run : runs) {
    std::string line;
    while (run->ReadLine(line, 120000)) {
    }
    ASSERT_EQ(run->Wait(10000), 0) << run->Errors();
    // The count of reports read so far picks the file: none yet gives report-1.json, one gives
    // report-2.json.
    reports.push_back(Json::parse(std::ifstream(dir_ / ("report-" + std::to_string(reports.size() + 1) + ".json"))));
  }
  // The two runs used different positioning addresses, which shows that they did meet. This has to
  // be checked before the key is erased for the comparison.
  EXPECT_NE(reports[0]["wall"]["positioning"], reports[1]["wall"]["positioning"]);
  EXPECT_EQ(reports[0]["located"], true);
  reports[0].erase("wall");
  reports[1].erase("wall");
  EXPECT_EQ(reports[0], reports[1]) << Json::diff(reports[0], reports[1]).dump(1);
}

TEST_F(DesktopRunTest, ABadCommandLineShowsTheUsage) {
  RunResult run = Run({"--until", "forever"});
  // Status 2 is for a command line that cannot be understood, apart from the 1 of a run that
  // failed.
  EXPECT_EQ(run.status, 2);
  EXPECT_THAT(run.errors, HasSubstr("--until takes \"loaded\""));
  RunResult help = Run({"--help"});
  EXPECT_EQ(help.status, 0);
  // Help that was asked for goes to standard output with status 0, while the usage error above
  // goes to the error text.
  EXPECT_THAT(help.lines, Contains(HasSubstr("{\"walkToObject\": \"NAME\"}")));
}

}  // namespace
}  // namespace pel
