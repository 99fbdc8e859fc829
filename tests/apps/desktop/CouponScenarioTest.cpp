/*
 * Plays the shipped coupon scenario twice against one backend and checks that the second run is
 * granted nothing. RunScenario gives the runner's report, Grants reduces it to comparable tuples,
 * and Ledger asks the backend directly, so what the runner shows is checked against what the
 * backend has stored. The backend has to live through both runs, as it holds the coupons already
 * gained.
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
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using Json = nlohmann::json;

/// The sample user of the desktop runner's built-in header.
constexpr const char* kSampleUid = "1000001";

class CouponScenarioTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("pelorin-desktop-coupons"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// Runs the shipped coupon scenario against `backend`; the report, or null when the run failed.
  Json RunScenario(const test::BackendProcess& backend) {
    const std::string report = (dir_ / "report.json").string();
    test::ChildProcess desktop(PELORIN_DESKTOP_BIN, test::WithRunDir({"--fast", "--backend", backend.base(), "--scenario",
                                                     std::string(PELORIN_SCENARIOS) + "/coupons.json", "--report", report}, dir_));
    std::string line;
    while (desktop.ReadLine(line, 120000)) {
    }
    const int status = desktop.Wait(10000);
    EXPECT_EQ(status, 0) << desktop.Errors();
    // The report is read into memory at once, so the next run may write to the same path.
    return status == 0 ? Json::parse(std::ifstream(report)) : Json();
  }
  /// What the backend holds of `couponId` for the sample user.
  static Json Ledger(const test::BackendProcess& backend, int couponId) {
    httplib::Client client(backend.base());
    Json request = {{"header", {{"uid", kSampleUid}}}, {"request", {{"couponId", couponId}}}};
    auto answer = client.Post("/wireless/ar/queryCouponInfo", request.dump(), "application/json");
    return answer ? Json::parse(answer->body)["resultData"] : Json();
  }
  // Keeps the order of the report, so a test can check which prop was tapped first as well as what
  // it gave.
  static std::vector<std::tuple<std::string, int, bool, std::string>> Grants(const Json& report) {
    std::vector<std::tuple<std::string, int, bool, std::string>> grants;
    for (const Json& g : report["grants"]) grants.emplace_back(g["prop"], g["couponId"], g["granted"], g["shown"]);
    return grants;
  }

  std::filesystem::path dir_;
};

TEST_F(CouponScenarioTest, TheUserTapsTheDiamondChestAndRedPacketAndASecondRunFindsThemAlreadyGained) {
  // Local to the test, so it is gone before TearDown removes the directory it works in.
  test::BackendProcess backend(dir_, PELORIN_CONTENT_DIR);
  ASSERT_FALSE(backend.base().empty()) << "the backend did not start";
  using Grant = std::tuple<std::string, int, bool, std::string>;

  const Json first = RunScenario(backend);
  // ElementsAre fixes number and order. The chest holds two coupons and makes two entries: 1002 is
  // granted and 1003 is not, yet both carry the chest's one text, which names the coupon that was
  // won.
  EXPECT_THAT(Grants(first), ::testing::ElementsAre(Grant{"钻石", 1001, true, "咖啡满30减10"},
                                                    Grant{"宝箱", 1002, true, "免税店9折券\n"},
                                                    Grant{"宝箱", 1003, false, "免税店9折券\n"},
                                                    Grant{"红包", 1012, true, "领取成功"}));
  EXPECT_THAT(first["awake"], ::testing::Not(::testing::Contains("钻石"))) << "the diamond is gone";

  const Json second = RunScenario(backend);
  // The same taps again. Each prop has its own words for a refusal, and both chest entries now
  // show the empty chest.
  EXPECT_THAT(Grants(second), ::testing::ElementsAre(Grant{"钻石", 1001, false, "已领完"},
                                                     Grant{"宝箱", 1002, false, "哇啊，空空如也！"},
                                                     Grant{"宝箱", 1003, false, "哇啊，空空如也！"},
                                                     Grant{"红包", 1012, false, "领取失败"}));
  // The three coupons granted in the first run. A quantity of 2 would mean the second run was
  // granted one although it showed a refusal.
  for (int granted : {1001, 1002, 1012}) {
    SCOPED_TRACE(granted);
    const Json coupon = Ledger(backend, granted);
    EXPECT_EQ(coupon["isGained"], 1);
    EXPECT_EQ(coupon["gotQuantity"], 1) << "one grant over both runs";
  }
  // Refused in both runs, so nothing may have been counted for it.
  EXPECT_EQ(Ledger(backend, 1003)["gotQuantity"], 0) << "out of stock";
}

}  // namespace
}  // namespace pel
