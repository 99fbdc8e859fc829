/*
 * Sends one running backend a table of broken or unanswerable requests and checks that each is
 * refused with a complete failure envelope. BadCases() builds the table, and the test posts its
 * rows in order to the same server, so damage done by one row can show in a later one. The closing
 * queries use the user and coupons named in the rows, to show that no refused grant left a trace.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/servers/backend/BackendFixture.h"
#include "tests/servers/backend/RecordShapes.h"

namespace pel::backend_server::test {
namespace {

using ::testing::IsEmpty;

class BackendBadRequestTest : public BackendTest {};

// body is a std::string because some rows build it at run time with Envelope() or Deep(); the
// other texts are literals that outlive the table.
struct BadCase {
  const char* what;
  const char* path;
  std::string body;
  int status;
};

// As many lists are closed as opened, so the text is valid JSON and its depth is the sole oddity:
// Deep(2) is "[[]]".
std::string Deep(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// 4294967307 is 2^32 + 11, so an id cut to 32 bits would become 11, a coupon that exists.
// Deep(100000) gives 200,000 characters, far below the 2 MiB (2 << 20) of the last row, so depth
// and size are tested apart. In the grant of 11, 12 and 999 the known ids come first: granting
// them before the whole list is checked would show in the quantities read at the end.
std::vector<BadCase> BadCases() {
  return {
      {"not JSON", "/wireless/ar/queryCouponInfo", "couponId=11", 400},
      {"empty body", "/ar/queryCouponInfo", "", 400},
      {"a list", "/ar/queryCouponInfo", "[1,2]", 400},
      {"no header", "/ar/queryCouponInfo", R"({"request":{"couponId":11}})", 400},
      {"header not an object", "/ar/queryCouponInfo", R"({"header":"u","request":{"couponId":11}})", 400},
      {"header text as number", "/ar/queryCouponInfo", R"({"header":{"uid":5},"request":{"couponId":11}})", 400},
      {"no request", "/ar/queryCouponInfo", R"({"header":{"uid":"u"}})", 400},
      {"id as text", "/ar/queryCouponInfo", Envelope("u", R"({"couponId":"11"})"), 400},
      {"id beyond 32 bits", "/ar/queryCouponInfo", Envelope("u", R"({"couponId":4294967307})"), 400},
      {"id with a fraction", "/ar/queryCouponInfo", Envelope("u", R"({"couponId":11.5})"), 400},
      {"ids not a list", "/ar/gainCoupon", Envelope("u", R"({"couponIds":11,"sceneId":71})"), 400},
      {"deep nesting", "/ar/gainCoupon", R"({"header":{},"request":{"couponIds":)" + Deep(100000) + "}}", 400},
      {"grant without uid", "/ar/gainCoupon", Envelope("", R"({"couponIds":[11],"sceneId":71})"), 400},
      {"unknown coupon", "/ar/queryCouponInfo", Envelope("u", R"({"couponId":999})"), 404},
      {"unknown coupon, availability", "/ar/queryCouponAvailable", Envelope("u", R"({"couponId":999,"sceneId":71})"),
       404},
      {"unknown scene, availability", "/ar/queryCouponAvailable", Envelope("u", R"({"couponId":11,"sceneId":999})"),
       404},
      {"unknown model", "/ar/querySceneListByModel", Envelope("u", R"({"modelId":999})"), 404},
      {"unknown scene, grant", "/ar/gainCoupon", Envelope("u", R"({"couponIds":[11],"sceneId":999})"), 404},
      {"one unknown coupon, grant", "/ar/gainCoupon", Envelope("u", R"({"couponIds":[11,12,999],"sceneId":71})"), 404},
      {"unknown shop object", "/ar/queryStoreId", Envelope("u", R"({"objectId":"Shop_Z"})"), 404},
      {"unknown store", "/ar/queryStoreInfo", Envelope("u", R"({"storeId":999})"), 404},
      {"unknown call", "/wireless/ar/queryNothing", Envelope("u", "{}"), 404},
      {"call under another prefix", "/api/ar/queryCouponInfo", Envelope("u", R"({"couponId":11})"), 404},
      {"oversized body", "/ar/queryCouponInfo", std::string(2 << 20, ' '), 413},
  };
}

TEST_F(BackendBadRequestTest, AreAnsweredWithAFailedEnvelopeAndChangeNothing) {
  RunningBackend& backend = Start();
  for (const BadCase& c : BadCases()) {
    SCOPED_TRACE(c.what);
    HttpAnswer answer = backend.Post(c.path, c.body);
    ASSERT_EQ(answer.status, c.status) << answer.body;
    // Guards the dereference below; even a 413 has to carry a JSON body.
    ASSERT_TRUE(answer.json) << answer.body;
    EXPECT_THAT(EnvelopeProblems(*answer.json, ""), IsEmpty());
    EXPECT_EQ(At(answer, "resultCode").asString(), std::to_string(c.status));
    EXPECT_FALSE(At(answer, "success").asBool());
    EXPECT_FALSE(At(answer, "errMsg").asString().empty());
  }
  // The same path answers when posted to, so here the method alone earns the 404.
  EXPECT_EQ(backend.Get("/ar/queryCouponInfo").status, 404);

  // Still serving, and no coupon was handed out by any of them.
  for (int couponId : {11, 12}) {
    HttpAnswer coupon = backend.Call("/ar/queryCouponInfo", "u", R"({"couponId":)" + std::to_string(couponId) + "}");
    EXPECT_EQ(At(coupon, "resultData.gotQuantity").asInteger(), 0) << couponId;
  }
  // Same user as in the rows: had one of them granted coupon 12 to "u", this would answer "already
  // gained".
  HttpAnswer grant = backend.Call("/ar/gainCoupon", "u", R"({"couponIds":[12],"sceneId":71})");
  EXPECT_EQ(At(grant, "resultData.gainResultList.0.gainResult").asString(), "success");
}

}  // namespace
}  // namespace pel::backend_server::test
