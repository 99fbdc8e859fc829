/*
 * Runs the backend on the sample airport's data and checks that it offers the content these tests
 * look for. The tests go through the calls as a client would, carrying an id from one answer into
 * the next request: from model list to scenes, and from shop object to store card. Checks on
 * content ask for a minimum, while the envelope checks demand exact shapes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "engine/json/JsonValue.h"
#include "tests/servers/backend/BackendFixture.h"
#include "tests/servers/backend/RecordShapes.h"

namespace pel::backend_server::test {
namespace {

using ::testing::IsEmpty;
using ::testing::IsSupersetOf;

// The traveller whose grants come with the sample.
constexpr const char* kSampleUser = "1000001";

class BackendSampleAirportTest : public BackendTest {
 protected:
  // Keeps the fixture's other options and swaps the seed alone. PELORIN_SAMPLE_DIR has to be
  // defined by the build.
  RunningBackend& StartSample() {
    BackendOptions options = Options();
    options.seed = PELORIN_SAMPLE_DIR;
    return Start(options);
  }
};

TEST_F(BackendSampleAirportTest, ShaF2HasOneFloorModelWithItsPositioningIds) {
  RunningBackend& backend = StartSample();
  HttpAnswer models = backend.Call("/ar/queryModelListByAirport", kSampleUser, R"({"airportCode":"SHA","floor":"F2"})");
  ASSERT_TRUE(models.json);
  EXPECT_THAT(EnvelopeProblems(*models.json, "ModelListByAirport"), IsEmpty());
  // Fatal on failure, because the checks below read entry 0.
  ASSERT_EQ(At(models, "resultData.modelList").items().size(), 1u);
  // The pattern must fit the whole text: "12&345" passes, "12&" does not.
  EXPECT_THAT(At(models, "resultData.modelList.0.projectId").asString(), ::testing::MatchesRegex("[0-9]+&[0-9]+"));
  EXPECT_TRUE(
      At(models, "resultData.modelList.0.modelUrl").asString().starts_with(backend.server().publicUrl() + "/content/"));
}

TEST_F(BackendSampleAirportTest, TheSceneListHoldsEveryKindOfContent) {
  RunningBackend& backend = StartSample();
  HttpAnswer models = backend.Call("/ar/queryModelListByAirport", kSampleUser, R"({"airportCode":"SHA","floor":"F2"})");
  const std::string modelId = std::to_string(At(models, "resultData.modelList.0.modelId").asInteger());
  HttpAnswer scenes = backend.Call("/ar/querySceneListByModel", kSampleUser, R"({"modelId":)" + modelId + "}");
  ASSERT_TRUE(scenes.json);
  EXPECT_THAT(EnvelopeProblems(*scenes.json, "SceneListByModel"), IsEmpty());

  const std::string content = backend.server().publicUrl() + "/content/";
  std::set<std::string> types, adTypes, names, models3d;
  for (const JsonValue& item : At(scenes, "resultData.sceneList").items()) {
    types.insert(item.At("sceneInfo.sceneType")->asString());
    // adType is collected from advertise scenes alone, so a value left in another kind of scene
    // cannot satisfy the check below.
    if (item.At("sceneInfo.sceneType")->asString() == "advertise")
      adTypes.insert(item.At("sceneInfo.adType")->asString());
    names.insert(item.At("sceneInfo.sceneDesc")->asString());
    for (const JsonValue& props : item.At("propsList")->items()) {
      for (const JsonValue& model : props.At("threeDList")->items()) {
        // Cuts the public prefix off by length, leaving for example "props/diamond.pelorin". The
        // prefix itself is not compared here; the loop over TextsIn() does that.
        models3d.insert(model.At("resourceUrl")->asString().substr(content.size()));
      }
    }
  }
  // IsSupersetOf lets the sample gain further kinds without breaking the test, while losing one of
  // these fails it.
  EXPECT_THAT(types, IsSupersetOf({"target", "props", "advertise"}));
  EXPECT_THAT(adTypes, IsSupersetOf({"pic", "video", "audio", "gif"}));
  EXPECT_THAT(names, IsSupersetOf({"红包雨游戏", "拼图游戏", "飞刀游戏", "游戏活动"}));
  // One model per prop tag: Diamand, Treasure, TicketCenter, MiniGame, RedPackage, DrawLine.
  EXPECT_THAT(models3d,
              IsSupersetOf({"props/diamond.pelorin", "props/treasure.pelorin", "props/ticket_center.pelorin",
                            "props/minigame.pelorin", "props/red_package.pelorin", "props/draw_line.pelorin"}));
  // Looks at all texts in the answer and not just at known URL fields: one with "/content/" in it
  // must begin with the public address, so a bare "/content/a.png" would fail.
  for (const std::string& text : TextsIn(*scenes.json)) {
    if (text.find("/content/") != std::string::npos) {
      EXPECT_TRUE(text.starts_with(content)) << text;
    }
  }
}

TEST_F(BackendSampleAirportTest, ItsCouponsAreInStockOutOfStockAndAlreadyHeld) {
  RunningBackend& backend = StartSample();
  HttpAnswer scenes = backend.Call("/ar/querySceneListByModel", kSampleUser, R"({"modelId":1})");
  std::set<std::string> states;
  for (const JsonValue& item : At(scenes, "resultData.sceneList").items()) {
    for (const JsonValue& resource : item.At("resourceList")->items()) {
      for (const JsonValue& coupon : resource.At("couponList")->items()) {
        // Whether a coupon is held depends on the user asked for, hence kSampleUser. It is tested
        // before `open` because a held coupon may no longer be gained and would otherwise count as
        // "out of stock".
        const bool held = coupon.At("isGained")->asInteger() == 1;
        const bool open = coupon.At("isAllowGain")->asInteger() == 1;
        states.insert(held ? "held" : open ? "in stock" : "out of stock");
      }
    }
  }
  EXPECT_THAT(states, IsSupersetOf({"held", "in stock", "out of stock"}));
}

TEST_F(BackendSampleAirportTest, EveryShopObjectLeadsToItsStoreCard) {
  RunningBackend& backend = StartSample();
  // The object ids come from the sample's own file, so a store added there is covered without a
  // change here.
  std::ifstream file(std::string(PELORIN_SAMPLE_DIR) + "/stores.json");
  std::stringstream text;
  text << file.rdbuf();
  std::optional<JsonValue> stores = JsonValue::Parse(text.str());
  ASSERT_TRUE(stores);
  // Without this an empty list would pass with nothing checked.
  ASSERT_FALSE(stores->At("stores")->items().empty());
  for (const JsonValue& store : stores->At("stores")->items()) {
    const std::string objectId = store.At("objectId")->asString();
    HttpAnswer id = backend.Call("/ar/queryStoreId", kSampleUser, R"({"objectId":")" + objectId + R"("})");
    // Stops at an id the backend does not know, since the next request is built from the storeId
    // in this answer.
    ASSERT_EQ(id.status, 200) << objectId;
    HttpAnswer card = backend.Call("/ar/queryStoreInfo", kSampleUser,
                                   R"({"storeId":)" + std::to_string(At(id, "resultData.storeId").asInteger()) + "}");
    ASSERT_TRUE(card.json);
    EXPECT_THAT(EnvelopeProblems(*card.json, "StoreInfo"), IsEmpty());
    EXPECT_FALSE(At(card, "resultData.storeName").asString().empty()) << objectId;
  }
}

}  // namespace
}  // namespace pel::backend_server::test
