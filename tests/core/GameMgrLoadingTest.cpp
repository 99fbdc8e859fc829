/*
 * Checks the controller's loading sequence from the floor list to the scene change. It covers
 * which request goes out and with which header, how project ids become map ids, and how a scene's
 * items are placed over frames. In-process peers take the place of the backend and of the servers
 * that hold floor and advert files, so a test can read exactly what was asked. The placement tests
 * call LoadSceneProp directly and time it on the world's clock, while the request tests also sleep
 * in real time so that the peers can answer.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "core/GlobalDataTools.h"
#include "core/GlobalValues.h"
#include "core/PelorinSettings.h"
#include "engine/core/Debug.h"
#include "frontends/SelectScene.h"
#include "tests/support/ModuleTest.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/RecordingServer.h"
#include "ui/UILoadSliderPanel.h"

namespace pel {
namespace {

using ::testing::ElementsAre;

class GameMgrLoadingTest : public test::ModuleTest {
 protected:
  /// Points desktop test mode at `peer` and starts a fresh controller with `testData`.
  GameMgr* StartDesktop(const test::RecordingServer& peer, const std::string& testData) {
    PelorinSettings settings;
    settings.debugServerUrl = peer.base();
    PelorinSettings::Set(settings);
    GameObject* holder = GameObject::Create("Desktop");
    holder->SetActive(false);
    auto* game = holder->AddComponent<GameMgr>();
    game->runAtWindow = true;
    game->testData = testData;
    holder->SetActive(true);
    return game;
  }
  /// Runs frames, in real time, until `peer` has `count` requests (at most `frames` of 10 ms).
  void RunUntilReceived(const test::RecordingServer& peer, size_t count, int frames = 500) {
    // Ends silently when the frames run out. Tests use that in two ways: to wait for a request
    // they expect, and, with few frames, to give an unwanted one time to show up.
    for (int i = 0; i < frames && peer.received().size() < count; ++i) {
      Run(1, kFrame);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  static std::string ModelList(const std::vector<std::string>& projectIds, const std::string& base) {
    std::string list;
    // Model ids count from 1 and floor files from 0: the second project id belongs to modelId 2
    // and /maps/floor1.pelorin.
    for (size_t i = 0; i < projectIds.size(); ++i) {
      list += std::string(i ? "," : "") + R"({"modelId":)" + std::to_string(i + 1) + R"(,"projectId":")" +
              projectIds[i] + R"(","modelUrl":")" + base + "/maps/floor" + std::to_string(i) + R"(.pelorin"})";
    }
    return R"({"resultCode":"200","errMsg":"","success":true,"resultData":{"modelList":[)" + list + "]}}";
  }
};

TEST_F(GameMgrLoadingTest, DesktopTestModeAsksForItsFloorWithTheTestHeaderAndNoHostMessage) {
  auto host = std::make_shared<test::RecordingHost>();
  SetHost(world(), host);
  // The list of models is empty, so the exchange ends with this one request.
  test::RecordingServer peer(R"({"resultCode":"200","success":true,"resultData":{"modelList":[]}})");
  StartDesktop(peer, R"({"header":{"uid":"desk-user","token":"t-1"},"request":{}})");
  RunUntilReceived(peer, 1);
  ASSERT_EQ(peer.received().size(), 1u);
  const auto request = JsonValue::Parse(peer.received()[0].body);
  ASSERT_TRUE(request);
  EXPECT_EQ(peer.received()[0].path, "/ar/queryModelListByAirport");
  // The request part of the test data is empty, so the airport and floor come from the
  // controller's own values, while the header fields below come from the test data.
  EXPECT_EQ(request->At("request.airportCode")->asString(), "SHA");
  EXPECT_EQ(request->At("request.floor")->asString(), "F2");
  EXPECT_EQ(request->At("header.uid")->asString(), "desk-user");
  EXPECT_EQ(request->At("header.token")->asString(), "t-1");
  EXPECT_TRUE(host->calls.empty());
}

TEST_F(GameMgrLoadingTest, TheProjectIdSetsTheMapIdsAndAMalformedOneStopsTheList) {
  struct Case {
    std::vector<std::string> ids;
    int mapId, poiId;
    std::vector<std::string> floorsAsked;
    /// The model whose scene list the loaded floor asks for.
    int modelId;
  };
  const std::vector<std::string> first = {"/maps/floor0.pelorin"};
  // "120&35" gives map id 120 and poi id 35. An entry without exactly two numbers, such as "x&1",
  // "12&" or "3&4&5", ends the list: the ids stay at 7 and 8, and the valid "9&9" after it is
  // never reached. With two valid entries both floors are asked for and the later one's ids, 3 and
  // 4, remain.
  for (const Case& c : {Case{{"120&35"}, 120, 35, first, 1}, Case{{"7&8", "x&1", "9&9"}, 7, 8, first, 1},
                        Case{{"7&8", "12&", "9&9"}, 7, 8, first, 1}, Case{{"7&8", "3&4&5", "9&9"}, 7, 8, first, 1},
                        Case{{"1&2", "3&4"}, 3, 4, {"/maps/floor0.pelorin", "/maps/floor1.pelorin"}, 2}}) {
    SCOPED_TRACE(c.ids.back());
    // Both values differ from every expected result, so ids left over from the previous case
    // cannot pass for new ones.
    GlobalValues::MapID = 163;
    GlobalValues::PoiID = 109;
    // Floors have a server of their own, which keeps their requests apart from the list query. Its
    // answer is no bundle, so every floor is refused.
    test::RecordingServer floors("{}");
    test::RecordingServer backend(ModelList(c.ids, floors.base()));
    GameMgr* game = StartDesktop(backend, "{}");
    RunUntilReceived(floors, c.floorsAsked.size());
    RunUntilReceived(floors, c.floorsAsked.size() + 1, 30);  // time for a request that should not come
    EXPECT_EQ(GlobalValues::MapID, c.mapId);
    EXPECT_EQ(GlobalValues::PoiID, c.poiId);
    std::vector<std::string> asked;
    for (const auto& r : floors.received()) asked.push_back(r.path);
    // A refused floor is fetched again after a pause: which floors, not how often.
    std::sort(asked.begin(), asked.end());
    asked.erase(std::unique(asked.begin(), asked.end()), asked.end());
    EXPECT_EQ(asked, c.floorsAsked);
    ASSERT_TRUE(game->userARMapData);
    EXPECT_EQ(game->userARMapData->modelId, c.modelId) << "a refused entry's ids are not copied";
    // Model ids start at 1, so the matching project id sits one place lower in the list.
    EXPECT_EQ(game->userARMapData->projectId, c.ids[static_cast<size_t>(c.modelId - 1)]);
    // The controller is destroyed and a frame is run, so it is gone before the next case starts
    // its own with new peers.
    GameObject::Destroy(game->gameObject());
    Run(1, kFrame);
  }
}

TEST_F(GameMgrLoadingTest, OnAndroidTheSceneListWaitsForAFreshHeaderFromTheHostAndCarriesIt) {
  world().application().SetPlatform(RuntimePlatform::Android);
  auto host = std::make_shared<test::RecordingHost>();
  SetHost(world(), host);
  test::RecordingServer backend(R"({"resultCode":"200","success":true,"resultData":{"sceneList":[]}})");
  game_->runAtWindow = false;
  game_->apiUrl = backend.base();
  // Marked so that a request sent with the header already held could be told from one that waited
  // for the host's.
  game_->header.uid = "stale";
  game_->userARMapData = UserARMapData{};
  game_->userARMapData->modelId = 5;
  game_->LoadARMapCallBack();
  RunUntilReceived(backend, 1, 30);
  EXPECT_TRUE(backend.received().empty()) << "nothing is asked before the host's header";
  ASSERT_EQ(host->Kinds(), std::vector<std::string>{"unityCallHeader"});
  // The host's answer reuses the payload it was sent and changes only the uid. This keeps the hash
  // by which the waiting request is found.
  HeaderRequestData answer = *FromJson<HeaderRequestData>(host->calls.back().payload);
  answer.value.uid = "fresh";
  game_->SendHeaderToUnity(ToJson(answer));
  RunUntilReceived(backend, 1);
  ASSERT_EQ(backend.received().size(), 1u);
  // Only the end of the path is compared, since on Android a prefix comes before it.
  EXPECT_THAT(backend.received()[0].path, ::testing::EndsWith("/ar/querySceneListByModel"));
  const auto request = JsonValue::Parse(backend.received()[0].body);
  ASSERT_TRUE(request);
  EXPECT_EQ(request->At("header.uid")->asString(), "fresh");
  EXPECT_EQ(request->At("request.modelId")->asInteger(), 5);
}

TEST_F(GameMgrLoadingTest, ItemsArePlacedInListOrderAndTheARSceneFollowsTheLastPlacerAfterATenth) {
  world().RegisterScene(SelectScene::kDesktopTestScene, "DesktopTestScene", [] {});
  GameObject::Create("SelectScene")->AddComponent<SelectScene>();
  game_->runAtWindow = true;
  // Slices of wall-clock time would add frames on a busy machine; slices have a test of their own.
  game_->placementSliceSeconds = std::numeric_limits<double>::infinity();
  game_->navigationTargetTemplate = GameObject::CreateTemplate("Destination");
  GameObject::Create("Marker", &game_->navigationTargetTemplate->transform());
  // This model is put in memory in advance, so the chest can be placed without a download and the
  // advert is the only item that has to wait for the network.
  CacheProp("mem://chest", "Untagged", "Chest");
  // The advert's board comes from a peer that refuses it: the loader waits for that answer.
  test::RecordingServer boards("{}");
  const std::string boardUrl = boards.base() + "/adverts/board.pelorin";
  std::vector<std::string> order;
  // Stays negative unless the refusal is logged; the check further down relies on that before it
  // uses the time.
  double advertEnded = -1;
  int listener = Debug::AddListener([&](const std::string& message, const std::string&, LogType) {
    if (message == "HTTP 404 " + boardUrl) {
      order.push_back("advert refused");
      advertEnded = world().time().time();
    }
    // Keeps the part of the line before the first bracket, so a line that begins "A12(" is
    // recorded as "A12".
    if (message.starts_with("A12(") || message.starts_with("宝箱(")) order.push_back(message.substr(0, message.find('(')));
  });
  SceneListItem advert = Item("advertise", "Board");
  advert.sceneInfo.adType = "pic";
  AddModels(advert, {boardUrl});
  SceneListItem props = Item("props", "宝箱");
  AddModels(props, {"mem://chest"});
  // The "video" item adds nothing under the target or prop roots, yet it counts as handled, which
  // is why m_arCount reaches 4.
  std::vector<SceneListItem> list = {Item("target", "A12"), advert, props, Item("video", "Other")};
  double sceneAt = -1;
  RoutineHandle run = game_->StartRoutine(game_->LoadSceneProp(list));
  for (int i = 0; i < 500 && sceneAt < 0; ++i) {
    Run(1, kFrame);
    if (world().activeSceneIndex() == SelectScene::kDesktopTestScene) sceneAt = world().time().time();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  Debug::RemoveListener(listener);
  EXPECT_EQ(game_->m_arCount, 4);
  // The chest is available at once but still comes after the advert, so each item waits for the
  // one before it, even when that one fails.
  EXPECT_THAT(order, ElementsAre("A12", "advert refused", "宝箱"));
  EXPECT_EQ(GlobalDataTools::Instance().propList.size(), 1u);
  EXPECT_EQ(map_->navigationTargetRoot->transform().childCount(), 1);
  EXPECT_EQ(PropsRoot().childCount(), 1);
  ASSERT_GT(advertEnded, 0);
  // The chest needs no download, so the last placement falls together with the advert's refusal
  // and the tenth of a second is measured from there. 1e-9 absorbs rounding, and the upper bound
  // allows two frames for the routine and the scene change to take effect.
  EXPECT_GE(sceneAt, advertEnded + 0.1 - 1e-9);
  EXPECT_LE(sceneAt, advertEnded + 0.1 + 2 * kFrame);
  EXPECT_GE(panels().m_LoadSliderPanel->m_sliderLoadValue, 1.0f);
}

TEST_F(GameMgrLoadingTest, AListLongerThanAFramesSliceIsPlacedOverFramesInOrderAndTheSceneStillWaitsATenth) {
  world().RegisterScene(SelectScene::kDesktopTestScene, "DesktopTestScene", [] {});
  GameObject::Create("SelectScene")->AddComponent<SelectScene>();
  game_->navigationTargetTemplate = GameObject::CreateTemplate("Destination");
  GameObject::Create("Marker", &game_->navigationTargetTemplate->transform());
  game_->runAtWindow = true;
  // No time at all a frame: every item waits for a frame of its own.
  game_->placementSliceSeconds = 0;
  const std::vector<std::string> names = {"A1", "A2", "A3", "A4"};
  std::vector<SceneListItem> list;
  for (const std::string& name : names) list.push_back(Item("target", name));
  RoutineHandle run = game_->StartRoutine(game_->LoadSceneProp(list));
  Transform& targets = map_->navigationTargetRoot->transform();
  // The first entry is taken after the routine has started but before any frame, so it shows that
  // nothing is placed at once when the slice is zero.
  std::vector<int> placedAfterEachFrame = {targets.childCount()};
  double lastPlacedAt = -1, sceneAt = -1;
  for (int i = 0; i < 30 && sceneAt < 0; ++i) {
    Run(1, kFrame);
    // The time moves on only when the number of targets grows, so it ends up as the frame of the
    // last placement.
    if (targets.childCount() > placedAfterEachFrame.back()) lastPlacedAt = world().time().time();
    placedAfterEachFrame.push_back(targets.childCount());
    if (world().activeSceneIndex() == SelectScene::kDesktopTestScene) sceneAt = world().time().time();
  }
  // One more target after each frame: none at first, then 1, 2, 3 and 4. Two placed in one frame,
  // or a frame without any, would break the sequence.
  EXPECT_THAT(std::vector<int>(placedAfterEachFrame.begin(), placedAfterEachFrame.begin() + 5), ElementsAre(0, 1, 2, 3, 4));
  for (int i = 0; i < targets.childCount(); ++i) EXPECT_EQ(targets.GetChild(i)->gameObject()->name(), names[static_cast<size_t>(i)]);
  EXPECT_EQ(game_->m_arCount, 4);
  // The pause before the scene change counts from the last placement, not from the start of the
  // list, so spreading the items over frames must not shorten it.
  EXPECT_GE(sceneAt, lastPlacedAt + 0.1 - 1e-9);
  EXPECT_LE(sceneAt, lastPlacedAt + 0.1 + 2 * kFrame);
  EXPECT_GE(panels().m_LoadSliderPanel->m_sliderLoadValue, 1.0f);
}

}  // namespace
}  // namespace pel
