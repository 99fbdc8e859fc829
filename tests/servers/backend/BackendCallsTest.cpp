/*
 * Every test starts a server over the small seed, posts request envelopes to it and reads single
 * values out of the JSON by dotted path. The first test checks the form of all seven calls at both
 * address forms, the next two check how seeded floor and store data is turned into answers, and
 * the last checks which host the content URLs carry. The expected numbers come from the seed
 * written by the fixture, so a change there must be matched here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/servers/backend/BackendFixture.h"
#include "tests/servers/backend/RecordShapes.h"

namespace pel::backend_server::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class BackendCallsTest : public BackendTest {};

// `path` has no prefix, because the test adds each address form itself. `record` names the shape
// that `EnvelopeProblems` compares the answer with.
struct CallCase {
  const char* path;
  const char* request;
  const char* record;
};

// The gain call uses coupon 15, which has a stock of 5 and no holder in the seed, so both address
// forms can be granted one.
const CallCase kCalls[] = {
    {"/ar/queryModelListByAirport", R"({"airportCode":"TST","floor":"F1"})", "ModelListByAirport"},
    {"/ar/querySceneListByModel", R"({"modelId":7})", "SceneListByModel"},
    {"/ar/queryCouponInfo", R"({"couponId":11})", "Coupon"},
    {"/ar/queryCouponAvailable", R"({"couponId":11,"sceneId":71})", "CouponAvailable"},
    {"/ar/gainCoupon", R"({"couponIds":[15],"sceneId":71})", "GainCoupon"},
    {"/ar/queryStoreId", R"({"objectId":"Shop_A"})", "QueryStoreID"},
    {"/ar/queryStoreInfo", R"({"storeId":5})", "StoreInfo"},
};

TEST_F(BackendCallsTest, EveryCallAnswersAtBothAddressFormsWithEveryFieldInOrder) {
  RunningBackend& backend = Start();
  for (const CallCase& call : kCalls) {
    // A std::string and not a char pointer, since it is joined with `call.path` by `+`.
    for (const std::string prefix : {"/wireless", ""}) {
      SCOPED_TRACE(prefix + call.path);
      // The prefix becomes part of the user id, giving "user/wireless" and "user". With a single
      // user the second gain would be a repeat and not a first grant. The id "rq-7" differs from
      // the helper's default, so its return shows that it was echoed.
      HttpAnswer answer = backend.Post(prefix + call.path, Envelope("user" + prefix, call.request, "rq-7"));
      ASSERT_EQ(answer.status, 200) << answer.body;
      ASSERT_TRUE(answer.json) << answer.body;
      EXPECT_THAT(EnvelopeProblems(*answer.json, call.record), IsEmpty());
      EXPECT_EQ(At(answer, "resultCode").asString(), "200");
      EXPECT_EQ(At(answer, "errMsg").asString(), "");
      EXPECT_EQ(At(answer, "requestId").asString(), "rq-7");
      EXPECT_TRUE(At(answer, "success").asBool());
      EXPECT_EQ(answer.contentType, "application/json");
    }
  }
  // Both forms reach the same data: each user's grant went through once.
  for (const char* uid : {"user/wireless", "user"}) {
    // `Call` uses the prefixed form for both users, so the grant made by "user" at the bare
    // address is read back through the other one.
    EXPECT_EQ(At(backend.Call("/ar/queryCouponInfo", uid, R"({"couponId":15})"), "resultData.isGained").asInteger(), 1);
  }
}

TEST_F(BackendCallsTest, FloorContentComesInSeedOrderWithDerivedCountsAndLiveCoupons) {
  RunningBackend& backend = Start();
  const std::string base = backend.server().publicUrl() + "/content/";

  HttpAnswer models = backend.Call("/ar/queryModelListByAirport", "u", R"({"airportCode":"TST","floor":"F1"})");
  EXPECT_EQ(At(models, "resultData.modelList.0.modelId").asInteger(), 7);
  EXPECT_EQ(At(models, "resultData.modelList.0.modelUrl").asString(), base + "maps/TST_F1.pelorin");
  EXPECT_EQ(At(models, "resultData.modelList.0.projectId").asString(), "5&6");
  // A floor without data is a normal answer with status 200 and an empty list, not an error.
  HttpAnswer none = backend.Call("/ar/queryModelListByAirport", "u", R"({"airportCode":"TST","floor":"F9"})");
  EXPECT_EQ(none.status, 200);
  EXPECT_TRUE(At(none, "resultData.modelList").items().empty());

  HttpAnswer scenes = backend.Call("/ar/querySceneListByModel", "holder", R"({"modelId":7})");
  ASSERT_EQ(At(scenes, "resultData.sceneList").items().size(), 2u);
  EXPECT_EQ(At(scenes, "resultData.sceneList.0.sceneInfo.arSceneId").asInteger(), 71);
  EXPECT_EQ(At(scenes, "resultData.sceneList.1.sceneInfo.arSceneId").asInteger(), 72);
  // The seed gives neither number for scene 71; both 2s match its two entries in `resourceList`.
  EXPECT_EQ(At(scenes, "resultData.sceneList.0.sceneInfo.num").asInteger(), 2);
  EXPECT_EQ(At(scenes, "resultData.sceneList.0.sceneInfo.resourceCount").asInteger(), 2);
  EXPECT_FLOAT_EQ(At(scenes, "resultData.sceneList.0.sceneInfo.positionX").asDouble(), 1.5);
  // The seed holds only "/content/props/chest.pelorin"; the server puts its public address in
  // front.
  EXPECT_EQ(At(scenes, "resultData.sceneList.0.propsList.0.threeDList.0.resourceUrl").asString(),
            base + "props/chest.pelorin");
  // This picture is seeded as a full URL on another host. It must come back unchanged, although
  // its path also contains "/content/".
  EXPECT_EQ(At(scenes, "resultData.sceneList.1.sceneInfo.picture").asString(),
            "https://elsewhere.example/content/gate.png");

  const JsonValue& resources = At(scenes, "resultData.sceneList.0.resourceList");
  ASSERT_EQ(resources.items().size(), 2u);
  // The seed names only a resource id and type for each entry. The answer must add the scene id, a
  // relation id of its own and the matching coupon record, in seed order.
  std::vector<int64_t> couponIds, relationIds;
  for (const JsonValue& resource : resources.items()) {
    EXPECT_EQ(resource.At("sceneId")->asInteger(), 71);
    relationIds.push_back(resource.At("sceneResourceRelId")->asInteger());
    ASSERT_EQ(resource.At("couponList")->items().size(), 1u);
    couponIds.push_back(resource.At("couponList.0.couponId")->asInteger());
  }
  EXPECT_THAT(couponIds, ElementsAre(11, 12));
  // The relation ids are not in the seed, so only their being different is checked, not their
  // values.
  EXPECT_NE(relationIds[0], relationIds[1]);
  EXPECT_EQ(resources.At("0.couponList.0.couponName")->asString(), "Coffee");
  EXPECT_EQ(resources.At("0.couponList.0.labelIcon")->asString(), base + "pictures/label.png");
  EXPECT_EQ(resources.At("0.couponList.0.getCouponsRange.scopeList.0.icon")->asString(), base + "pictures/scope.png");
}

TEST_F(BackendCallsTest, StoresAreFoundByTheirShopObjectAndListTheirCouponsAsText) {
  RunningBackend& backend = Start();
  const std::string base = backend.server().publicUrl() + "/content/";
  // The shop object's name leads to the store id, which is a number here but text in the store
  // record below.
  EXPECT_EQ(
      At(backend.Call("/ar/queryStoreId", "holder", R"({"objectId":"Shop_A"})"), "resultData.storeId").asInteger(), 5);

  HttpAnswer store = backend.Call("/ar/queryStoreInfo", "holder", R"({"storeId":5})");
  EXPECT_EQ(At(store, "resultData.storeId").asString(), "5");
  EXPECT_EQ(At(store, "resultData.storeName").asString(), "Shop A");
  EXPECT_EQ(At(store, "resultData.openTime.0").asString(), "08:00-20:00");
  EXPECT_EQ(At(store, "resultData.faceImg").asString(), base + "pictures/shop.png");
  EXPECT_EQ(At(store, "resultData.tagList.0.tagIconUrl").asString(), base + "pictures/tag.png");
  EXPECT_EQ(At(store, "resultData.couponList.0.couponId").asString(), "11");
  EXPECT_EQ(At(store, "resultData.couponList.1.couponId").asString(), "14");
  // The seed grants coupon 14 to "holder", the user asking here, so it counts as gained once.
  // Another user would not see these values.
  EXPECT_EQ(At(store, "resultData.couponList.1.isGained").asString(), "1");
  EXPECT_EQ(At(store, "resultData.couponList.1.gotQuantity").asString(), "1");
}

struct PublicUrlCase {
  const char* bind;
  const char* publicUrl;
  const char* expectedBase;  // empty: "http://127.0.0.1:<port>"
};

TEST_F(BackendCallsTest, ContentUrlsFollowThePublicAddress) {
  const PublicUrlCase cases[] = {
      {"127.0.0.1", "", ""},
      {"0.0.0.0", "", ""},
      {"127.0.0.1", "https://cdn.example", "https://cdn.example"},
  };
  for (const PublicUrlCase& c : cases) {
    SCOPED_TRACE(std::string(c.bind) + " " + c.publicUrl);
    BackendOptions options = Options();
    options.bind = c.bind;
    options.publicUrl = c.publicUrl;
    // Replaces the server of the previous case. All cases use the same database path, so the
    // second and third open the file that the first one left behind.
    RunningBackend& backend = Start(options);
    // Worked out after the start, because port 0 in the options becomes a real port only then. An
    // empty `expectedBase` selects the local form.
    const std::string base =
        *c.expectedBase ? c.expectedBase : "http://127.0.0.1:" + std::to_string(backend.server().port());
    HttpAnswer models = backend.Call("/ar/queryModelListByAirport", "u", R"({"airportCode":"TST","floor":"F1"})");
    EXPECT_EQ(At(models, "resultData.modelList.0.modelUrl").asString(), base + "/content/maps/TST_F1.pelorin");
  }
}

}  // namespace
}  // namespace pel::backend_server::test
