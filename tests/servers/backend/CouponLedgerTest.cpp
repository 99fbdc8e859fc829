/*
 * Exercises coupon grants over HTTP: who gets a coupon, in what order, under parallel load and
 * after a restart. The fixture's helpers wrap the calls, and the tests grant first and then read
 * back what was recorded. The expected results lean on the test seed: coupon 11 has a stock of
 * five, 12 of one and 13 of none, while "holder" already has 14. The last test opens the database
 * directly with spoilt seeds before it starts a server.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <latch>
#include <thread>
#include <tuple>

#include "servers/backend/BackendDatabase.h"
#include "tests/servers/backend/BackendFixture.h"

namespace pel::backend_server::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;

class BackendGrantTest : public BackendTest {
 protected:
  /// (couponId, gainResult) of each result of a grant by `uid` in scene 71.
  std::vector<std::pair<int64_t, std::string>> Gain(const std::string& uid, const std::string& couponIds) {
    HttpAnswer answer = backend_->Call("/ar/gainCoupon", uid, R"({"couponIds":[)" + couponIds + R"(],"sceneId":71})");
    // A refused coupon still comes in a 200; the refusal is in its gainResult. EXPECT is used
    // because a fatal ASSERT needs a function that returns void.
    EXPECT_EQ(answer.status, 200) << answer.body;
    std::vector<std::pair<int64_t, std::string>> results;
    for (const JsonValue& item : At(answer, "resultData.gainResultList").items()) {
      results.emplace_back(item.At("couponId")->asInteger(), item.At("gainResult")->asString());
    }
    return results;
  }
  HttpAnswer Coupon(const std::string& uid, int couponId) {
    return backend_->Call("/ar/queryCouponInfo", uid, R"({"couponId":)" + std::to_string(couponId) + "}");
  }
  HttpAnswer Availability(const std::string& uid, int couponId) {
    return backend_->Call("/ar/queryCouponAvailable", uid,
                          R"({"couponId":)" + std::to_string(couponId) + R"(,"sceneId":71})");
  }
  /// How many of `count` parallel grants of `couponId` succeed; `uidOf` names the user of each.
  int ParallelGrants(int couponId, int count, const std::function<std::string(int)>& uidOf) {
    // Each thread builds its body first and then waits until all `count` have arrived, so the
    // requests leave together and really compete. The captures by reference hold because the
    // threads are joined before these locals go; i changes with the loop and is therefore copied.
    std::latch ready(count);
    std::atomic<int> granted{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < count; ++i) {
      clients.emplace_back([&, i] {
        const std::string body =
            Envelope(uidOf(i), R"({"couponIds":[)" + std::to_string(couponId) + R"(],"sceneId":71})");
        ready.arrive_and_wait();
        HttpAnswer answer = backend_->Post("/wireless/ar/gainCoupon", body);
        if (At(answer, "resultData.gainResultList.0.gainResult").asString() == "success") ++granted;
      });
    }
    for (std::thread& client : clients) client.join();
    return granted;
  }
};

TEST_F(BackendGrantTest, EachUserGetsACouponOnceAndStockNeverGoesBelowZero) {
  Start();
  EXPECT_THAT(Gain("ann", "12"), ElementsAre(Pair(12, "success")));
  // The stock of 12 is used up by now as well, so holding the coupon takes precedence over the
  // empty stock in the answer.
  EXPECT_THAT(Gain("ann", "12"), ElementsAre(Pair(12, "already gained")));
  EXPECT_THAT(Gain("bob", "12"), ElementsAre(Pair(12, "out of stock")));
  EXPECT_THAT(Gain("bob", "13"), ElementsAre(Pair(13, "out of stock")));
  // The seed gives "holder" this coupon, so the refusal needs no earlier grant in the test.
  EXPECT_THAT(Gain("holder", "14"), ElementsAre(Pair(14, "already gained")));

  HttpAnswer ann = Coupon("ann", 12);
  EXPECT_EQ(At(ann, "resultData.isGained").asInteger(), 1);
  EXPECT_GT(At(ann, "resultData.userCouponId").asInteger(), 0);
  EXPECT_EQ(At(ann, "resultData.isAllowGain").asInteger(), 0);
  EXPECT_EQ(At(ann, "resultData.gotQuantity").asInteger(), 1);
  HttpAnswer bob = Coupon("bob", 12);
  EXPECT_EQ(At(bob, "resultData.isGained").asInteger(), 0);
  EXPECT_EQ(At(bob, "resultData.userCouponId").asInteger(), 0);
  EXPECT_EQ(At(bob, "resultData.isAllowGain").asInteger(), 0);

  const std::tuple<const char*, int, int, const char*> availability[] = {
      {"bob", 11, 1, "available"}, {"ann", 12, 0, "already gained"}, {"bob", 12, 0, "out of stock"}};
  for (const auto& [uid, couponId, status, tips] : availability) {
    HttpAnswer answer = Availability(uid, couponId);
    EXPECT_EQ(At(answer, "resultData.status").asInteger(), status) << uid << " " << couponId;
    EXPECT_EQ(At(answer, "resultData.tips").asString(), tips) << uid << " " << couponId;
  }
}

TEST_F(BackendGrantTest, OneRequestGrantsItsCouponsInOrderAndNamesTheGrantedOnes) {
  Start();
  // The second 11 is refused because the first one has already taken effect within the same
  // request, and the refusals of 13 and 14 do not keep 15 from being granted. availableList then
  // holds the two successes, 11 and 15, in request order, without a second entry for 11.
  HttpAnswer answer = backend_->Call("/ar/gainCoupon", "holder", R"({"couponIds":[11,13,14,11,15],"sceneId":71})");
  std::vector<std::pair<int64_t, std::string>> results;
  for (const JsonValue& item : At(answer, "resultData.gainResultList").items()) {
    results.emplace_back(item.At("couponId")->asInteger(), item.At("gainResult")->asString());
  }
  EXPECT_THAT(results, ElementsAre(Pair(11, "success"), Pair(13, "out of stock"), Pair(14, "already gained"),
                                   Pair(11, "already gained"), Pair(15, "success")));
  std::vector<std::pair<int64_t, std::string>> available;
  for (const JsonValue& item : At(answer, "resultData.availableList").items()) {
    available.emplace_back(item.At("couponId")->asInteger(), item.At("couponName")->asString());
  }
  EXPECT_THAT(available, ElementsAre(Pair(11, "Coffee"), Pair(15, "Spare")));
  // An empty couponIds list is valid: Gain() still expects a 200, and the result list is empty.
  EXPECT_THAT(Gain("someone", ""), ElementsAre());
}

TEST_F(BackendGrantTest, ParallelGrantsOfAStockOfFiveGrantExactlyFive) {
  Start();
  // Each client is a different user, so the stock alone limits them: 5 succeed and 35 do not.
  EXPECT_EQ(ParallelGrants(11, 40, [](int i) { return "traveller-" + std::to_string(i); }), 5);
  // Asked for a user who holds nothing, which shows that gotQuantity counts the grants to all
  // users.
  EXPECT_EQ(At(Coupon("anyone", 11), "resultData.gotQuantity").asInteger(), 5);
  EXPECT_EQ(At(Availability("anyone", 11), "resultData.tips").asString(), "out of stock");
}

TEST_F(BackendGrantTest, ReadsBesideThirtyTwoParallelGrantsSeeEachGrantAtOnceAndNeverMoreThanTheStock) {
  Start();
  constexpr int kClients = 32;
  std::latch ready(kClients);
  std::atomic<int> granted{0}, mismatched{0}, overGranted{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.emplace_back([&, i] {
      const std::string uid = "traveller-" + std::to_string(i);
      ready.arrive_and_wait();
      // Each client compares its own result with what it reads next: a winner must see isGained 1
      // at once, a loser 0. Other grants may still be under way, so gotQuantity is held only to
      // its upper bound of 5 here and to exactly 5 after the joins.
      const bool won = Gain(uid, "11") == std::vector<std::pair<int64_t, std::string>>{{11, "success"}};
      granted += won;
      HttpAnswer after = Coupon(uid, 11);
      if (At(after, "resultData.isGained").asInteger() != (won ? 1 : 0)) ++mismatched;
      if (At(after, "resultData.gotQuantity").asInteger() > 5) ++overGranted;
    });
  }
  for (std::thread& client : clients) client.join();
  EXPECT_EQ(granted, 5);
  EXPECT_EQ(mismatched, 0);
  EXPECT_EQ(overGranted, 0);
  EXPECT_EQ(At(Coupon("anyone", 11), "resultData.gotQuantity").asInteger(), 5);
}

TEST_F(BackendGrantTest, ParallelGrantsToOneUserGrantOnce) {
  Start();
  // The uid is the same for all 20 requests, so this races the once-per-user rule: two of them
  // must not both find ann without the coupon.
  EXPECT_EQ(ParallelGrants(15, 20, [](int) { return std::string("ann"); }), 1);
  EXPECT_EQ(At(Coupon("ann", 15), "resultData.gotQuantity").asInteger(), 1);
}

TEST_F(BackendGrantTest, GrantsSurviveARestartAndTheSeedIsReadOnlyOnce) {
  Start();
  EXPECT_THAT(Gain("ann", "12"), ElementsAre(Pair(12, "success")));
  // The first backend has to be gone before the second starts. With the seed folder deleted too,
  // the second can learn of ann's coupon and the used-up stock only from what the first one
  // stored.
  backend_.reset();
  std::filesystem::remove_all(dir_ / "seed");

  Start();
  EXPECT_EQ(At(Coupon("ann", 12), "resultData.isGained").asInteger(), 1);
  EXPECT_THAT(Gain("bob", "12"), ElementsAre(Pair(12, "out of stock")));
}

// text replaces the whole of `file`, while the other seed files stay good.
struct SeedFault {
  const char* what;
  const char* file;
  const char* text;
  const char* named;  // what the error names
};

TEST_F(BackendGrantTest, ABrokenSeedFailsTheStartAndLeavesNothingHalfMade) {
  const SeedFault faults[] = {
      {"not JSON", "coupons.json", "{", "coupons.json"},
      {"negative stock", "coupons.json", R"({"coupons":[{"stock":-1,"coupon":{"couponId":11}}]})", "coupons.json"},
      {"repeated coupon", "coupons.json", R"({"coupons":[{"coupon":{"couponId":11}},{"coupon":{"couponId":11}}]})",
       "coupons.json"},
      {"store lists an unknown coupon", "stores.json", R"({"stores":[{"storeId":1,"couponIds":[99]}]})", "stores.json"},
      {"scene offers an unknown coupon", "TST/F1/scenes.json",
       R"({"sceneList":[{"sceneInfo":{"arSceneId":1,"modelId":7},"resourceList":[{"resourceId":"99","resourceType":"coupon"}]}]})",
       "scenes.json"},
      {"scene of an unknown model", "TST/F1/scenes.json",
       R"({"sceneList":[{"sceneInfo":{"arSceneId":1,"modelId":8}}]})", "F1"},
  };
  for (const SeedFault& fault : faults) {
    SCOPED_TRACE(fault.what);
    // Restores the good seed each round, so one fault is present at a time. The temporary stream
    // below closes at the end of its statement, which puts the text on disk before the open. All
    // rounds share one database path, so leftovers of a failed open would meet the next round.
    WriteTestSeed(dir_ / "seed");
    std::ofstream(dir_ / "seed" / fault.file) << fault.text;
    std::string error;
    EXPECT_EQ(OpenBackendDatabase((dir_ / "backend.sqlite").string(), (dir_ / "seed").string(), error), nullptr);
    EXPECT_THAT(error, HasSubstr(fault.named));
  }
  WriteTestSeed(dir_ / "seed");
  Start();
  EXPECT_THAT(Gain("ann", "11"), ElementsAre(Pair(11, "success")));
}

}  // namespace
}  // namespace pel::backend_server::test
