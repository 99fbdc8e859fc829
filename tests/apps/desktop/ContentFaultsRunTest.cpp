// The desktop runner against a backend whose answers and downloads go wrong: what the module
// cannot use is named on the timeline, the run goes on where it can and ends at once where it
// cannot.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "apps/bundle/BundleFiles.h"
#include "engine/assets/ZipArchive.h"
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

/// The bundle `bytes` again with its model's binary chunk cut short; packed through `scratch`.
std::string WithModelCutShort(const std::string& bytes, const std::filesystem::path& scratch) {
  // An archive that does not open and a manifest that does not parse both end in an empty string,
  // as does a failed packing below.
  auto archive = ZipReader::OpenMemory(bytes);
  std::string error;
  auto manifest = archive ? ReadManifest(*archive, error) : std::nullopt;
  if (!manifest) return {};
  std::vector<content::Member> members;
  for (const BundleAsset& asset : manifest->assets) {
    std::string member;
    archive->Read(asset.path, member);
    // Stays 0 for a member that is no .glb or is too short, which then goes into the new bundle
    // unchanged. In a binary glTF file the length of the JSON chunk stands at byte 12 and its text
    // starts at byte 20.
    uint32_t json = 0;
    if (asset.path.ends_with(".glb") && member.size() > 20) std::memcpy(&json, member.data() + 12, 4);
    // The binary chunk's own header of 8 bytes follows the JSON text. With 100 bytes of JSON its
    // length stands at byte 120 and its data starts at 128, so the member must have at least 128
    // bytes.
    if (json > 0 && member.size() >= 28 + json) {
      // The binary chunk ends two bytes early: its stated length is no longer a whole word.
      uint32_t binary = 0;
      std::memcpy(&binary, member.data() + 20 + json, 4);
      // Only the stated length changes, from 64 to 62 for instance; the bytes stay, so the member
      // keeps its size and the fault lies in the model, not in the archive around it.
      binary -= 2;
      std::memcpy(member.data() + 20 + json, &binary, 4);
    }
    members.emplace_back(asset.path, member);
  }
  if (!content::PackBundle(scratch.string(), *manifest, members, &error)) return {};
  std::ifstream in(scratch, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What one run leaves behind. The events are the texts of the report's timeline in order, and the
// seconds are real time measured by the test, not the run's simulated time. The status stays -1
// until the process has been waited for.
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
    // The backend and the proxy need each other's address: the backend is started with the proxy's
    // base, and the proxy learns the backend's once that has started. A fatal failure in between
    // keeps the test body from running.
    backend_ = std::make_unique<test::BackendProcess>(dir_, PELORIN_CONTENT_DIR, 0, proxy_.base());
    ASSERT_FALSE(backend_->base().empty()) << "the backend did not start";
    proxy_.SetServer(backend_->base());
  }
  void TearDown() override {
    // The backend works in dir_, so it goes before the directory does.
    backend_.reset();
    std::filesystem::remove_all(dir_);
  }
  /// A run through the proxy until the floor has loaded, or through `scenario` (simulated fixes:
  /// no positioning server), bound to `seconds`.
  RunOutcome RunUntilLoaded(const std::string& scenario = "", const std::string& seconds = "60") {
    const std::string report = (dir_ / "report.json").string();
    // A report from an earlier run must not be taken for this one's if the runner ends without
    // writing any.
    std::filesystem::remove(report);
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::string> args = {"--fast", "--positioning", "simulated", "--seconds", seconds,
                                     "--backend", proxy_.base(), "--report", report};
    // A scenario brings its own end, so the condition is passed only without one.
    if (scenario.empty()) args.insert(args.end(), {"--until", "loaded"});
    if (!scenario.empty()) {
      // The stream is a temporary that closes at the end of the statement, so the file is complete
      // before the runner starts.
      std::ofstream((dir_ / "scenario.json").string()) << scenario;
      args.insert(args.end(), {"--scenario", (dir_ / "scenario.json").string()});
    }
    test::ChildProcess desktop(PELORIN_DESKTOP_BIN, test::WithRunDir(args, dir_));
    std::string line;
    // The printed lines are dropped; the tests here go by the report and the error text.
    while (desktop.ReadLine(line, 120000)) {
    }
    RunOutcome run;
    run.status = desktop.Wait(10000);
    run.errors = desktop.Errors();
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Runs that fail are expected to write a report too. If there is none, the parse throws and
    // the test fails here.
    run.report = Json::parse(std::ifstream(report));
    for (const Json& e : run.report["timeline"]) run.events.push_back(e["event"]);
    return run;
  }

  std::filesystem::path dir_;
  test::FaultProxy proxy_;
  std::unique_ptr<test::BackendProcess> backend_;
};

TEST_F(ContentFaultsRunTest, APropsItemWithoutItsListIsSkippedWithOneLineAndTheRestArePlaced) {
  // The function edits the backend's real answer on its way through, so all but the one missing
  // list is what the runner would get anyway.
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
  // The last number bounds how often the fault is served: 2 here, while the tests whose fault must
  // last give -1.
  proxy_.Add("/maps/SHA_F2.pelorin", {500, "{}", nullptr, 2});
  const RunOutcome run = RunUntilLoaded();
  ASSERT_EQ(run.status, 0) << run.errors;
  // Both refusals were served, so the floor can only have loaded through a later fetch that
  // reached the backend.
  EXPECT_EQ(proxy_.Hits("/maps/SHA_F2.pelorin"), 2);
  EXPECT_EQ(std::count(run.events.begin(), run.events.end(),
                       "floor model SHA_F2.pelorin refused: HTTP 500; the module fetches it again"),
            2);
  EXPECT_EQ(run.report["loaded"], true);
}

TEST_F(ContentFaultsRunTest, AFloorModelRefusedUntilTheBoundFailsTheRunUntilLoaded) {
  proxy_.Add("/maps/SHA_F2.pelorin", {404, "{}", nullptr, -1});
  // The fault does not end, so the bound of 4 s ends the run, in place of the usual 60.
  const RunOutcome run = RunUntilLoaded("", "4");
  EXPECT_EQ(run.status, 1);
  // The last line is the refusal or, as the bound may fall during a fetch again, that fetch's.
  EXPECT_THAT(run.errors, HasSubstr("pelorin-desktop: the floor did not load within 4 s (last: "));
  EXPECT_THAT(run.errors, HasSubstr("SHA_F2.pelorin"));
  EXPECT_THAT(run.errors, HasSubstr("HTTP 404"));
  EXPECT_THAT(run.events, Contains("floor model SHA_F2.pelorin refused: HTTP 404; the module fetches it again"));
  EXPECT_EQ(run.report["loaded"], false);
  EXPECT_THAT(run.report["outcome"].get<std::string>(), HasSubstr("the floor did not load within 4 s"));
}

TEST_F(ContentFaultsRunTest, AFloorModelServedAsGoodThatIsNoBundleEndsTheRunAtOnce) {
  // Status 200 makes the difference to the tests above: the download succeeded, so fetching again
  // would bring the same 7 bytes, and the run ends without another try.
  proxy_.Add("/maps/SHA_F2.pelorin", {200, "garbage", nullptr, -1});
  const RunOutcome run = RunUntilLoaded();
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.errors, HasSubstr("pelorin-desktop: the floor model SHA_F2.pelorin was refused: not a bundle (7 bytes)"));
  EXPECT_NE(run.report["outcome"], "ok");
  EXPECT_LT(run.seconds, 30) << "not waited out to the bound";
}

TEST_F(ContentFaultsRunTest, ARefusedPropBundleIsNamedOnTheTimeline) {
  // A prop is not needed for the floor to load, so even a lasting 404 leaves the run at status 0,
  // with one model fewer placed.
  proxy_.Add("/props/diamond.pelorin", {404, "{}", nullptr, -1});
  const RunOutcome run = RunUntilLoaded();
  ASSERT_EQ(run.status, 0) << run.errors;
  EXPECT_THAT(run.events, Contains("could not place 钻石 (diamond.pelorin): HTTP 404"));
  EXPECT_EQ(run.report["placed"]["PropsRoot"], 8);
}

TEST_F(ContentFaultsRunTest, ContentThatCannotBeShownIsNamedInOneLineAndListedAsRefused) {
  const std::filesystem::path scratch = dir_ / "cut.pelorin";
  // The path is captured by value because the proxy keeps the function and outlives this test
  // body's locals.
  proxy_.Add("/props/diamond.pelorin", {0, "", [scratch](const std::string& body) { return WithModelCutShort(body, scratch); }, -1});
  proxy_.Add("/pictures/advert_duty_free.png", {200, "no picture", nullptr, -1});
  proxy_.Add("/media/banner.gif", {200, "no GIF here", nullptr, -1});
  proxy_.Add("/media/promo.mp4", {404, "{}", nullptr, -1});
  // The board shows its picture, and the screens open their GIF and video, only while the user
  // stands near.
  const RunOutcome run = RunUntilLoaded(R"([{"walkToObject": "免税店广告"}, {"walkToObject": "GifScreen01"},
                                            {"walkToObject": "VideoScreen01"}, {"wait": 1}])");
  ASSERT_EQ(run.status, 0) << run.errors;
  struct Refusal {
    std::string verb, item, file, reason;
  };
  // One refusal for each kind of content: a model, a picture, a GIF and a video. The first three
  // arrive with status 200 or as an edited answer and fail when they are used; the video is
  // already refused by the server.
  const std::vector<Refusal> expected = {
      {"place", "钻石", "diamond.pelorin", "the model's binary chunk is cut short"},
      {"show", "免税店广告", "advert_duty_free.png", "not a PNG or JPEG picture"},
      {"play", "GifScreen01", "banner.gif", "not a GIF"},
      {"play", "VideoScreen01", "promo.mp4", "cannot open"},
  };
  const Json& refused = run.report["refused"];
  // The exact size rules out refusals nobody expects, since the loop below looks up just the four
  // it knows.
  ASSERT_EQ(refused.size(), expected.size()) << refused.dump(1);
  for (const Refusal& e : expected) {
    SCOPED_TRACE(e.item);
    // Found by item, so the order in which the refusals came does not matter.
    const auto entry = std::find_if(refused.begin(), refused.end(), [&](const Json& r) { return r["item"] == e.item; });
    ASSERT_NE(entry, refused.end());
    EXPECT_TRUE((*entry)["url"].get<std::string>().ends_with("/" + e.file)) << (*entry)["url"];
    const std::string reason = (*entry)["reason"];
    // The expected reason need only begin the real one, which may go on with details. The full
    // reason is then used to build the timeline line, so report and timeline must agree word for
    // word.
    EXPECT_EQ(reason.rfind(e.reason, 0), 0u) << reason;
    const std::string line = "could not " + e.verb + " " + e.item + " (" + e.file + "): " + reason;
    EXPECT_EQ(std::count(run.events.begin(), run.events.end(), line), 1) << line;
  }
  EXPECT_EQ(run.report["placed"]["PropsRoot"], 8) << "the rest is placed";
}

}  // namespace
}  // namespace pel
