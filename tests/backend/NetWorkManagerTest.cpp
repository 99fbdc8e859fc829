/*
 * Runs the backend client against a real backend process shared by the suite, and against an
 * in-process recording peer or a refusing address where a test needs the raw request or a failure.
 * Start builds the world, recording host and GameMgr for one platform, so a test calls it before
 * touching game_ or net_. A test then issues a call and ticks frames until the callback, the peer
 * or the log shows the outcome. Lines written through Debug collect in log_ and are looked up by
 * how they begin.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <charconv>
#include <thread>

#include "backend/NetWorkManager.h"
#include "core/GameMgr.h"
#include "core/PelorinSettings.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "tests/support/BackendProcess.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/RecordingServer.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

class NetWorkManagerTest : public ::testing::Test {
 protected:
  // The backend starts once and serves the whole suite, so what one test changes there, such as a
  // coupon count, is still changed for the next. Tests therefore compare such numbers with an
  // earlier answer and not with fixed values.
  static void SetUpTestSuite() {
    suiteDir_ = test::MakeTempDir("pelorin-backend-peer");
    backend_ = new test::BackendProcess(suiteDir_, (suiteDir_ / "content").string());
  }
  static void TearDownTestSuite() {
    delete backend_;
    std::filesystem::remove_all(suiteDir_);
  }

  // Called by each test instead of a SetUp, because the platform and desktop test mode differ from
  // test to test and must be known when the world and GameMgr are made.
  void Start(RuntimePlatform platform, bool desktopTestMode = false) {
    ASSERT_FALSE(backend_->base().empty()) << "the backend did not start";
    dir_ = test::MakeTempDir("pelorin-net");
    world_ = std::make_unique<World>(test::TempSettings(dir_, platform));
    host_ = std::make_shared<test::RecordingHost>();
    SetHost(*world_, host_);
    game_ = GameObject::Create("GameMgr")->AddComponent<GameMgr>();
    game_->runAtWindow = desktopTestMode;
    game_->apiUrl = backend_->base();
    game_->header.uid = "net-test-user";
    listener_ = Debug::AddListener([this](const std::string& m, const std::string&, LogType) { log_.push_back(m); });
    world_->Tick(0.02);
    net_ = NetWorkManager::Instance();
  }
  // The listener goes first because it writes into this fixture. The settings are process-wide, so
  // they return to their defaults here, and the world ends before the folder its settings point to
  // is deleted. One test also calls this between two platforms.
  void TearDown() override {
    Debug::RemoveListener(listener_);
    PelorinSettings::Set(PelorinSettings{});
    world_.reset();
    std::filesystem::remove_all(dir_);
  }
  /// Runs frames in real time until `done`, or about five seconds.
  void RunUntil(const std::function<bool()>& done) {
    // At most 500 frames of 10 ms. Running out is not reported here, so the caller has to check
    // afterwards that what it waited for happened.
    for (int i = 0; i < 500 && !done(); ++i) {
      world_->Tick(0.01);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  /// The log line that starts with `prefix`, or "".
  std::string Logged(const std::string& prefix) const {
    for (const auto& line : log_) {
      // With a start position of 0, rfind matches only at the beginning of the line. The first
      // match wins, so later lines with the same beginning are not seen.
      if (line.rfind(prefix, 0) == 0) return line;
    }
    return {};
  }

  static inline std::filesystem::path suiteDir_;
  static inline test::BackendProcess* backend_ = nullptr;
  std::filesystem::path dir_;
  std::unique_ptr<World> world_;
  std::shared_ptr<test::RecordingHost> host_;
  GameMgr* game_ = nullptr;
  NetWorkManager* net_ = nullptr;
  std::vector<std::string> log_;
  int listener_ = 0;
};

TEST_F(NetWorkManagerTest, AGrantPostsTheHeaderThenTheRequestToTheWirelessAddressWithSecretsMasked) {
  Start(RuntimePlatform::Android);
  game_->header.token = "tok-secret-123";
  game_->header.sign = "signature-xyz";
  bool answered = false;
  std::optional<GainCoupon> result;
  net_->GainCoupon(5, {11, 12}, [&](const std::optional<GainCoupon>& r) {
    answered = true;
    result = r;
  });
  RunUntil([&] { return answered; });
  // Secrets keep their first four characters in the log: "tok-secret-123" becomes "tok-…" and
  // "signature-xyz" becomes "sign…". The rest of the header is expected unchanged, hence the copy
  // of the real one.
  Header masked = game_->header;
  masked.token = "tok-…";
  masked.sign = "sign…";
  // The comparison is on text, so field order counts: header before request, and couponIds before
  // sceneId, although the call takes the scene first.
  const std::string body = "{\"header\":" + ToJson(masked) + ",\"request\":{\"couponIds\":[11,12],\"sceneId\":5}}";
  EXPECT_EQ(Logged("请求后台参数:"), "请求后台参数:" + backend_->base() + "/wireless/ar/gainCoupon--" + body);
  EXPECT_EQ(Logged("tok-secret"), "") << "the token never reaches the log";
  EXPECT_TRUE(answered) << "an unknown scene is a 404 with an envelope, and still reaches the callback";
  EXPECT_FALSE(result) << "its envelope carries no result";
}

TEST_F(NetWorkManagerTest, TheBackendReceivesTheHeadersSecretsUnmasked) {
  Start(RuntimePlatform::Android);
  test::RecordingServer peer(R"({"resultCode":"0","errMsg":"","requestId":"r1","success":true})");
  // Set after Start, which had pointed the client at the shared backend. The peer keeps the raw
  // path and body, which the real backend would not show to the test.
  game_->apiUrl = peer.base();
  game_->header.token = "tok-secret-123";
  game_->header.sign = "signature-xyz";
  // No callback is passed, so the wait below watches the peer for an arrived request instead of an
  // answer.
  net_->GainCoupon(5, {11, 12}, nullptr);
  RunUntil([&] { return !peer.received().empty(); });
  auto received = peer.received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].path, "/wireless/ar/gainCoupon");
  EXPECT_EQ(received[0].body,
            "{\"header\":" + ToJson(game_->header) + ",\"request\":{\"couponIds\":[11,12],\"sceneId\":5}}");
}

// Follows the order in which a client needs the data: the airport and floor give a model, and that
// model's id is then used to ask for its scenes.
TEST_F(NetWorkManagerTest, TheSampleFloorsModelAndScenesArrive) {
  Start(RuntimePlatform::Android);
  std::optional<ModelListByAirport> models;
  net_->QueryModelListByAirport("SHA", "F2", [&](const std::optional<ModelListByAirport>& r) { models = r; });
  RunUntil([&] { return models.has_value(); });
  ASSERT_TRUE(models);
  ASSERT_EQ(models->modelList.size(), 1u);
  const ModelListItem& model = models->modelList[0];
  EXPECT_EQ(model.modelUrl.rfind(backend_->base() + "/content/", 0), 0u) << model.modelUrl;

  std::optional<SceneListByModel> scenes;
  net_->QuerySceneListByModel(model.modelId, [&](const std::optional<SceneListByModel>& r) { scenes = r; });
  RunUntil([&] { return scenes.has_value(); });
  ASSERT_TRUE(scenes);
  std::set<std::string> types;
  for (const auto& item : scenes->sceneList) types.insert(item.sceneInfo.sceneType);
  // The sample floor may hold further scene types; only these three are required.
  EXPECT_THAT(types, ::testing::IsSupersetOf({"target", "props", "advertise"}));
}

// Granting the coupon between two queries makes the backend's second answer differ from its first.
// If the first reports n, the second reports n + 1 while couponDic still holds n, which tells the
// passed-on answer apart from the cached one.
TEST_F(NetWorkManagerTest, CouponDetailsAreCachedOnceWhileEveryAnswerIsPassedOn) {
  Start(RuntimePlatform::Android);
  std::vector<Coupon> seen;
  auto query = [&] {
    // Remembering the size lets each query wait for its own answer; waiting for a non-empty list
    // would end the second query at once.
    size_t before = seen.size();
    net_->QueryCouponInfo(1001, [&](const std::optional<Coupon>& c) {
      if (c) seen.push_back(*c);
    });
    RunUntil([&] { return seen.size() > before; });
  };
  query();
  ASSERT_EQ(seen.size(), 1u);
  std::optional<GainCoupon> grant;
  net_->GainCoupon(201, {1001}, [&](const std::optional<GainCoupon>& r) { grant = r; });
  RunUntil([&] { return grant.has_value(); });
  ASSERT_TRUE(grant);
  ASSERT_EQ(grant->gainResultList.size(), 1u);
  EXPECT_EQ(grant->gainResultList[0].gainResult, "success");
  query();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].gotQuantity, seen[0].gotQuantity + 1) << "the second answer reaches the callback";
  EXPECT_EQ(game_->couponDic.at(1001).gotQuantity, seen[0].gotQuantity) << "the first one stays cached";
}

TEST_F(NetWorkManagerTest, DesktopTestModeTalksToTheDebugServerWithoutThePrefix) {
  Start(RuntimePlatform::WindowsEditor, true);
  PelorinSettings settings;
  settings.debugServerUrl = backend_->base();
  PelorinSettings::Set(settings);
  // With apiUrl empty, the request can reach the backend only through debugServerUrl. The expected
  // path is /ar/ without the /wireless seen on Android.
  game_->apiUrl.clear();
  std::optional<Coupon> coupon;
  net_->QueryCouponInfo(1001, [&](const std::optional<Coupon>& c) { coupon = c; });
  RunUntil([&] { return coupon.has_value(); });
  ASSERT_TRUE(coupon);
  EXPECT_EQ(coupon->couponId, 1001);
  EXPECT_NE(Logged("请求后台参数:" + backend_->base() + "/ar/queryCouponInfo--"), "");
}

TEST_F(NetWorkManagerTest, ARefusedConnectionNeverCallsBackAndToastsOnAndroidOnly) {
  for (RuntimePlatform platform : {RuntimePlatform::Android, RuntimePlatform::IPhonePlayer}) {
    SCOPED_TRACE(PlatformName(platform));
    // The second platform needs a world of its own, so the first is torn down by hand; the
    // framework tears down the last one.
    if (world_) TearDown();
    Start(platform);
    game_->apiUrl = test::RefusedBase();
    bool called = false;
    net_->QueryCouponInfo(1001, [&](const std::optional<Coupon>&) { called = true; });
    RunUntil([&] { return !Logged("后台接口访问出错").empty(); });
    EXPECT_NE(Logged("后台接口访问出错"), "");
    for (int i = 0; i < 10; ++i) world_->Tick(0.02);
    EXPECT_FALSE(called);
    EXPECT_EQ(host_->toasts.size(), platform == RuntimePlatform::Android ? 1u : 0u);
  }
}

TEST_F(NetWorkManagerTest, StoreInfoWaitsForTheHostsHeaderAnswer) {
  Start(RuntimePlatform::Android);
  std::optional<StoreInfo> info;
  net_->QueryStoreInfo(301, [&](const std::optional<StoreInfo>& r) { info = r; });
  // Twenty frames, 0.4 s on the world's clock, pass without a header answer. The query must stay
  // parked in actionDic for that time.
  for (int i = 0; i < 20; ++i) world_->Tick(0.02);
  EXPECT_EQ(Logged("请求后台参数:"), "") << "nothing is sent before the header answer";
  ASSERT_EQ(game_->actionDic.size(), 1u);
  HeaderRequestData answer;
  // The reply is matched to the waiting action by its hash, so it has to carry the key under which
  // the action was stored.
  answer.hash = game_->actionDic.begin()->first;
  answer.value.uid = "net-test-user";
  game_->SendHeaderToUnity(ToJson(answer));
  RunUntil([&] { return info.has_value(); });
  ASSERT_TRUE(info);
  EXPECT_EQ(info->storeId, "301");
}

TEST_F(NetWorkManagerTest, AHeaderRequestsHashBeginsWithANumberFromTheSeededSource) {
  Start(RuntimePlatform::Android);
  // Seeding twice with the same value makes the client draw the number that was drawn here first.
  // Any other draw between the second seeding and the header request would break the match.
  Random::InitState(9);
  const float drawn = Random::Range(-1.0f, 1.0f);
  char text[32];
  // to_chars writes no terminating zero, so the string is built from the start of the buffer and
  // the returned end pointer. Without a precision it gives the shortest text that reads back as
  // the same float.
  const std::string expected(text, std::to_chars(text, text + sizeof text, drawn).ptr);
  Random::InitState(9);
  net_->UnityCallNativeHeader([] {});
  ASSERT_EQ(game_->actionDic.size(), 1u);
  EXPECT_EQ(game_->actionDic.begin()->first.rfind(expected, 0), 0u) << game_->actionDic.begin()->first << " vs " << expected;
}

}  // namespace
}  // namespace pel
