// The desktop runner against a backend whose answers and downloads go wrong: what the module
// cannot use is named on the timeline, the run goes on where it can and ends at once where it
// cannot.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/BackendProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunDir.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using Json = nlohmann::json;
using ::testing::Contains;
using ::testing::HasSubstr;

struct RunOutcome {
  int status = -1;
  std::string errors;
  Json report;
  std::vector<std::string> events;
  double seconds = 0;
};

class ContentFaultsRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir("pelorin-content-faults");
    backend_ = std::make_unique<test::BackendProcess>(dir_, PELORIN_CONTENT_DIR, 0, proxy_.base());
    ASSERT_FALSE(backend_->base().empty()) << "the backend did not start";
    proxy_.SetServer(backend_->base());
  }
  void TearDown() override {
    backend_.reset();
    std::filesystem::remove_all(dir_);
  }
  /// A run through the proxy until the floor has loaded (simulated fixes: no positioning server).
  RunOutcome RunUntilLoaded() {
    const std::string report = (dir_ / "report.json").string();
    std::filesystem::remove(report);
    const auto start = std::chrono::steady_clock::now();
    test::ChildProcess desktop(PELORIN_DESKTOP_BIN, test::WithRunDir({"--fast", "--until", "loaded", "--positioning", "simulated",
                                                     "--seconds", "60", "--backend", proxy_.base(), "--report", report}, dir_));
    std::string line;
    while (desktop.ReadLine(line, 120000)) {
    }
    RunOutcome run;
    run.status = desktop.Wait(10000);
    run.errors = desktop.Errors();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.report = Json::parse(std::ifstream(report));
    for (const Json& e : run.report["timeline"]) run.events.push_back(e["event"]);
    return run;
  }

  std::filesystem::path dir_;
  test::FaultProxy proxy_;
  std::unique_ptr<test::BackendProcess> backend_;
};

TEST_F(ContentFaultsRunTest, APropsItemWithoutItsListIsSkippedWithOneLineAndTheRestArePlaced) {
  proxy_.Add("/ar/querySceneListByModel", {0, "", [](const std::string& body) {
                Json answer = Json::parse(body);
                for (Json& item : answer["resultData"]["sceneList"]) {
                  if (item["sceneInfo"]["sceneDesc"] == "宝箱") item.erase("propsList");
                }
                return answer.dump();
              }});
  const RunOutcome run = RunUntilLoaded();
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.report["outcome"], "ok");
  EXPECT_EQ(run.report["placed"]["PropsRoot"], 8) << "the other eight models";
  EXPECT_THAT(run.events, Contains("props item 宝箱 has no propsList: skipped, as the module skips it"));
}

TEST_F(ContentFaultsRunTest, AFloorModelRefusedWithAnErrorPageIsFetchedAgainAndSaidEachTime) {
  proxy_.Add("/maps/SHA_F2.pelorin", {500, "{}", nullptr, 2});
  const RunOutcome run = RunUntilLoaded();
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(proxy_.Hits("/maps/SHA_F2.pelorin"), 2);
  EXPECT_EQ(std::count(run.events.begin(), run.events.end(),
                       "floor model SHA_F2.pelorin refused: HTTP 500; the module fetches it again"),
            2);
  EXPECT_EQ(run.report["loaded"], true);
}

TEST_F(ContentFaultsRunTest, AFloorModelServedAsGoodThatIsNoBundleEndsTheRunAtOnce) {
  proxy_.Add("/maps/SHA_F2.pelorin", {200, "garbage", nullptr, -1});
  const RunOutcome run = RunUntilLoaded();
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.errors, HasSubstr("pelorin-desktop: the floor model SHA_F2.pelorin was refused: not a bundle (7 bytes)"));
  EXPECT_NE(run.report["outcome"], "ok");
  EXPECT_LT(run.seconds, 30) << "not waited out to the bound";
}

TEST_F(ContentFaultsRunTest, ARefusedPropBundleIsNamedOnTheTimeline) {
  proxy_.Add("/props/diamond.pelorin", {404, "{}", nullptr, -1});
  const RunOutcome run = RunUntilLoaded();
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(run.events, Contains("could not place 钻石 (diamond.pelorin): HTTP 404"));
  EXPECT_EQ(run.report["placed"]["PropsRoot"], 8);
}

}  // namespace
}  // namespace pel
