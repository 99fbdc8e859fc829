/*
 * Plays scripted game scenarios in the desktop binary against a backend started for the test, then
 * checks the outcome from two sides: the JSON report the run writes into its temporary directory,
 * and the backend's own HTTP answers about single coupons. A test reads the child's output to its
 * end and waits for a zero exit before it opens the report, so the file is complete by then. The
 * backend stays up through the whole test body, which is why grants can still be asked for once
 * the desktop has ended.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "tests/support/BackendProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunDir.h"
#include "tests/support/Loopback.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using Json = nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsSubsetOf;

/// Whether the backend holds `couponId` as granted to the desktop runner's user.
bool Gained(const std::string& base, int couponId) {
  httplib::Client client(base);
  const Json body = {{"header", {{"uid", "1000001"}}}, {"request", {{"couponId", couponId}}}};
  auto answer = client.Post("/wireless/ar/queryCouponInfo", body.dump(), "application/json");
  // No answer counts as not gained, and the short circuit keeps the empty result from being
  // dereferenced. A key missing from the answer reads as null, which is not equal to 1.
  return answer && Json::parse(answer->body)["resultData"]["isGained"] == 1;
}

TEST(GamesRunTest, TheGamesScenarioWinsTheRainAndThePuzzleLosesThenWinsTheKnifeGameAndTheBackendHoldsTheGrants) {
  const std::filesystem::path dir = test::MakeTempDir("pelorin-games-run");
  test::BackendProcess backend(dir, PELORIN_CONTENT_DIR);
  ASSERT_FALSE(backend.base().empty());
  const std::string report = (dir / "report.json").string();
  test::ChildProcess desktop(PELORIN_DESKTOP_BIN, test::WithRunDir({"--fast", "--backend", backend.base(), "--scenario",
                                                    std::string(PELORIN_SCENARIOS) + "/games.json", "--report", report}, dir));
  std::string line;
  std::vector<std::string> lines;
  while (desktop.ReadLine(line, 240000)) lines.push_back(line);
  ASSERT_EQ(desktop.Wait(10000), 0) << desktop.Errors();

  const Json whole = Json::parse(std::ifstream(report));
  const Json& games = whole["games"];
  ASSERT_EQ(games.size(), 4u) << games.dump();
  std::vector<std::string> played;
  for (const Json& game : games) played.push_back(game["name"].get<std::string>() + " " + game["result"].get<std::string>());
  EXPECT_THAT(played, ElementsAre("红包雨游戏 won", "拼图游戏 won", "飞刀游戏 lost", "飞刀游戏 won"));
  EXPECT_NEAR(games[0]["seconds"].get<double>(), 23.6, 0.1) << "a countdown of 3.6 s and 20 s of rain";
  const std::vector<int> rain = games[0]["grants"];
  EXPECT_FALSE(rain.empty());
  // Which coupons fall may vary, but each one granted has to match a different entry here: {1006,
  // 1008} passes, while {1006, 1006} fails for want of a second 1006.
  EXPECT_THAT(rain, IsSubsetOf({1006, 1007, 1008}));
  EXPECT_EQ(games[1]["grants"], Json({1009}));
  // The lost game keeps its own entry with an empty list, so index 3 is the second, won play of
  // the same game.
  EXPECT_EQ(games[2]["grants"], Json::array());
  EXPECT_EQ(games[3]["grants"], Json({1010}));
  // The results as shown: the end panels' coupon names, the rain's floating labels.
  EXPECT_THAT(whole["grants"], ::testing::Contains(Json{{"prop", "拼图游戏"}, {"couponId", 1009}, {"granted", true}, {"shown", "快餐8折券"}}));
  EXPECT_THAT(whole["grants"], ::testing::Contains(Json{{"prop", "飞刀游戏"}, {"couponId", 1010}, {"granted", true}, {"shown", "饮品买一送一"}}));
  // The label depends on the coupon granted first: with 1007 in front the entry must show
  // "+红包雨5元券". Contains compares whole objects, so a differing field or an additional one is no
  // match.
  EXPECT_THAT(whole["grants"], ::testing::Contains(Json{{"prop", "红包雨游戏"}, {"couponId", rain[0]}, {"granted", true},
                                                        {"shown", rain[0] == 1006 ? "+红包雨2元券" : rain[0] == 1007 ? "+红包雨5元券" : "+红包雨10元券"}}));
  for (int coupon : rain) EXPECT_TRUE(Gained(backend.base(), coupon)) << coupon;
  EXPECT_TRUE(Gained(backend.base(), 1009));
  EXPECT_TRUE(Gained(backend.base(), 1010));
  EXPECT_FALSE(Gained(backend.base(), 1001)) << "nothing else was granted";
  std::filesystem::remove_all(dir);
}

TEST(GamesRunTest, TheRedPacketScenarioWinsEveryGameThenClaimsTheActivitysRedPacketFromItsPanel) {
  const std::filesystem::path dir = test::MakeTempDir("pelorin-red-packet-run");
  test::BackendProcess backend(dir, PELORIN_CONTENT_DIR);
  ASSERT_FALSE(backend.base().empty());
  const std::string report = (dir / "report.json").string();
  test::ChildProcess desktop(PELORIN_DESKTOP_BIN, test::WithRunDir({"--fast", "--backend", backend.base(), "--scenario",
                                                    std::string(PELORIN_SCENARIOS) + "/red-packet.json", "--report", report}, dir));
  std::string line;
  // The lines are not kept, but they still have to be read: the loop follows the run to the end of
  // its output before the exit status is asked for.
  while (desktop.ReadLine(line, 240000)) {
  }
  ASSERT_EQ(desktop.Wait(10000), 0) << desktop.Errors();

  const Json whole = Json::parse(std::ifstream(report));
  std::vector<std::string> played;
  for (const Json& game : whole["games"]) played.push_back(game["name"].get<std::string>() + " " + game["result"].get<std::string>());
  EXPECT_THAT(played, ElementsAre("红包雨游戏 won", "拼图游戏 won", "飞刀游戏 won"));
  ASSERT_FALSE(whole["grants"].empty());
  // The claim follows the three games, so its grant has to be the last entry; the rain's and the
  // other games' grants come before it.
  EXPECT_EQ(whole["grants"].back(), (Json{{"prop", "红包面板"}, {"couponId", 1011}, {"granted", true}, {"shown", "免税店满500减80"}}));
  EXPECT_TRUE(Gained(backend.base(), 1011)) << "the backend holds the red packet's grant";
  EXPECT_THAT(whole["activePanels"], ::testing::Not(::testing::Contains("UIRedPackagePanel"))) << "the use button closed it";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pel
