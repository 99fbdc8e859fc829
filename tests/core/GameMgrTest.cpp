/*
 * Checks the messages between the controller and its native host with a recording host in place of
 * the real one. At start the controller asks for the environment and the bar height; the
 * environment answer sets the addresses and leads to a header request, and the header answer runs
 * whatever was waiting for it. Waiting continuations sit in actionDic under the hash sent with
 * their request. iPhone and desktop test mode take the same calls but send nothing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "backend/NetWorkManager.h"
#include "backend/PelorinConfig.h"
#include "core/GameMgr.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using ::testing::ElementsAre;

class GameMgrTest : public ::testing::Test {
 protected:
  // The host is set before the controller exists, so its first messages are recorded. The desktop
  // flag must be set before the first Tick, because that frame would otherwise send the two
  // opening requests.
  void Start(RuntimePlatform platform, bool desktopTestMode = false) {
    dir_ = test::MakeTempDir("pelorin-gamemgr");
    world_ = std::make_unique<World>(test::TempSettings(dir_, platform));
    host_ = std::make_shared<test::RecordingHost>();
    SetHost(*world_, host_);
    game_ = GameObject::Create("GameMgr")->AddComponent<GameMgr>();
    game_->runAtWindow = desktopTestMode;
    world_->Tick(0.02);
  }
  void TearDown() override {
    world_.reset();
    std::filesystem::remove_all(dir_);
  }
  /// The hash of the last header request sent to the host.
  std::string LastHash() const {
    // The search runs from the newest call back, so with several requests pending it finds the
    // latest. The result is empty if none was sent.
    for (auto it = host_->calls.rbegin(); it != host_->calls.rend(); ++it) {
      if (it->kind == "unityCallHeader") return FromJson<HeaderRequestData>(it->payload)->hash;
    }
    return {};
  }
  // An answer has the same shape as a request: the hash says which request it belongs to, and the
  // header travels in value.
  static std::string HeaderAnswer(const std::string& hash, const std::string& uid) {
    HeaderRequestData answer;
    answer.hash = hash;
    answer.value.uid = uid;
    return ToJson(answer);
  }

  std::filesystem::path dir_;
  std::unique_ptr<World> world_;
  std::shared_ptr<test::RecordingHost> host_;
  GameMgr* game_ = nullptr;
};

TEST_F(GameMgrTest, AndroidHandshakeRunsInItsFixedOrder) {
  Start(RuntimePlatform::Android);
  EXPECT_THAT(host_->Kinds(), ElementsAre("unityCallEn", "unityCallBarHeight"));

  // The value picks the set of web paths, while apiUrl gives the backend's address. A filled
  // address is what lets the handshake go on to the header.
  game_->SendEnToUnity(R"({"value":"pro","apiUrl":"https://api.example"})");
  EXPECT_EQ(game_->apiUrl, "https://api.example");
  EXPECT_EQ(game_->webStorePath, PelorinConfig::webStorePath_Pro());
  EXPECT_EQ(game_->webVideoPath, PelorinConfig::webVideoPath_Pro());
  EXPECT_THAT(host_->Kinds(), ElementsAre("unityCallEn", "unityCallBarHeight", "unityCallHeader"));
  auto request = FromJson<HeaderRequestData>(host_->calls.back().payload);
  ASSERT_TRUE(request);
  EXPECT_EQ(ToJson(request->value), ToJson(Header{})) << "the request carries an empty header";

  game_->SendHeaderToUnity(HeaderAnswer(request->hash, "u1"));
  // The first answer used up the pending entry, so this repeat must not send unityArMapData again.
  game_->SendHeaderToUnity(HeaderAnswer(request->hash, "u2"));
  EXPECT_THAT(host_->Kinds(), ElementsAre("unityCallEn", "unityCallBarHeight", "unityCallHeader", "unityArMapData"));
  EXPECT_EQ(game_->header.uid, "u2") << "every answer replaces the header";
  EXPECT_TRUE(game_->actionDic.empty());
}

TEST_F(GameMgrTest, AnEmptyAddressAsksForTheEnvironmentAgain) {
  Start(RuntimePlatform::Android);
  // The web paths are still set from the value, but without an address the two opening requests go
  // out again instead of the header request.
  game_->SendEnToUnity(R"({"value":"test122","apiUrl":""})");
  EXPECT_EQ(game_->webStorePath, PelorinConfig::webStorePath_Test());
  EXPECT_THAT(host_->Kinds(), ElementsAre("unityCallEn", "unityCallBarHeight", "unityCallEn", "unityCallBarHeight"));
  game_->SendEnToUnity("not json");
  // Two requests at the start, two after the empty address and two after the bad text make six.
  EXPECT_EQ(host_->Kinds().size(), 6u) << "a text that does not parse keeps the empty address";
}

TEST_F(GameMgrTest, HeaderAnswersInReverseOrderRunEachContinuationOnce) {
  Start(RuntimePlatform::Android);
  NetWorkManager* net = NetWorkManager::Instance();
  std::vector<std::string> ran;
  net->UnityCallNativeHeader([&] { ran.push_back("first"); });
  std::string first = LastHash();
  net->UnityCallNativeHeader([&] { ran.push_back("second"); });
  std::string second = LastHash();
  ASSERT_NE(first, second);
  EXPECT_EQ(game_->actionDic.size(), 2u);
  // Answers are matched by hash and not by arrival, so the second request's continuation runs
  // first.
  game_->SendHeaderToUnity(HeaderAnswer(second, ""));
  game_->SendHeaderToUnity(HeaderAnswer(first, ""));
  game_->SendHeaderToUnity(HeaderAnswer("unknown", "late"));
  EXPECT_THAT(ran, ElementsAre("second", "first"));
  EXPECT_EQ(game_->header.uid, "late") << "an answer without a pending entry still replaces the header";
}

TEST_F(GameMgrTest, OnIphoneTheAddressComesFromValueAndNothingIsSent) {
  Start(RuntimePlatform::IPhonePlayer);
  // On this platform value holds the address itself and apiUrl is ignored.
  game_->SendEnToUnity(R"({"value":"https://ios.example","apiUrl":"https://ignored.example"})");
  EXPECT_EQ(game_->apiUrl, "https://ios.example");
  EXPECT_TRUE(host_->calls.empty());
  EXPECT_EQ(game_->actionDic.size(), 1u) << "the header continuation waits for the host's push";
  NetWorkManager::Instance()->UnityCancle();
  EXPECT_TRUE(host_->calls.empty());
}

TEST_F(GameMgrTest, DesktopTestModeRunsHeaderContinuationsAtOnceAndSendsNothing) {
  // The platform stays Android, so the silence comes from the desktop flag alone.
  Start(RuntimePlatform::Android, true);
  bool ran = false;
  NetWorkManager::Instance()->UnityCallNativeHeader([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(host_->calls.empty());
  EXPECT_TRUE(game_->actionDic.empty());
}

TEST_F(GameMgrTest, OutgoingMessagesCarryTheirPayloads) {
  Start(RuntimePlatform::Android);
  NetWorkManager* net = NetWorkManager::Instance();
  net->JumpNative("store", "https://page", nullptr);
  net->UnityCallNativeCommen("{\"x\":1}");
  net->_ShowAndroidToastMessage("网络错误");
  // The two opening requests hold places 0 and 1, so the messages under test start at 2. The toast
  // takes another route and isn't counted among the calls.
  ASSERT_EQ(host_->calls.size(), 4u);
  EXPECT_EQ(host_->calls[2].kind, "jumpNative");
  auto entity = FromJson<AREntity>(host_->calls[2].payload);
  ASSERT_TRUE(entity);
  EXPECT_EQ(entity->pageName, "store");
  EXPECT_EQ(entity->url, "https://page");
  EXPECT_EQ(entity->showBar, "2");
  // The first 40 characters end just after the url's closing quote, which pins the order of the
  // fields: pageName, then url.
  EXPECT_EQ(host_->calls[2].payload.substr(0, 40), R"({"pageName":"store","url":"https://page")");
  EXPECT_EQ(host_->calls[3].kind, "commenCallNative");
  EXPECT_EQ(host_->calls[3].payload, "{\"x\":1}");
  EXPECT_THAT(host_->toasts, ElementsAre("网络错误"));
  EXPECT_EQ(host_->uiThreadTasks, 1);
}

TEST_F(GameMgrTest, MapDataIsKeptOnlyWhenItParses) {
  Start(RuntimePlatform::Android);
  game_->SendARDataToUnity(R"({"airportCode":"SHA","floor":"F2","userid":3})");
  ASSERT_TRUE(game_->userARMapData);
  EXPECT_EQ(game_->userARMapData->floor, "F2");
  // The userid is a word where a number belongs, so parsing fails and the data kept from the first
  // call is dropped as well.
  game_->SendARDataToUnity(R"({"userid":"three"})");
  EXPECT_FALSE(game_->userARMapData);
}

}  // namespace
}  // namespace pel
