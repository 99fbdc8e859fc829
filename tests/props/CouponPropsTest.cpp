/*
 * Checks what becomes of a coupon grant, from the tap on a diamond, chest or red packet to the
 * text on screen, the log and the backend's count. Some tests hand made-up answers straight to
 * GrantResults and read the screen back through Seen(). The others place sample models, tap them
 * and let the request travel to a server. RunFor is used where world time is enough, while
 * RunUntil and RunRealTime are used where an answer must arrive from the network. Results that
 * were really displayed also reach shown_ through the observer set by the fixture.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "content/ResourceManager.h"
#include "core/GlobalDataTools.h"
#include "engine/text/Utf16.h"
#include "props/DimandController.h"
#include "props/RedPackage3D.h"
#include "props/RedPackage3DManager.h"
#include "props/RedPackageController.h"
#include "props/TreatureController.h"
#include "tests/props/CouponPropsFixture.h"
#include "engine/render/Camera.h"
#include "tests/support/Loopback.h"
#include "tests/support/RecordingServer.h"
#include "ui/UIGainCouponTips.h"
#include "ui/UIMainPanel.h"
#include "ui/UINoCouponTips.h"
#include "ui/UIToastTips.h"

namespace pel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Adds what the tests share: the screen folded into one string that a table can compare, made-up
// answers, and names the game already knows.
class CouponGrantTest : public test::CouponPropsTest {
 protected:
  /// What the user sees now: "gain: TEXT", "none: TEXT", "toast: TEXT", or "".
  std::string Seen() {
    // Missing content text reads as empty, but the prefix still tells such tips from a screen that
    // shows nothing.
    auto text = [](UITipsBase* tips) { return tips->m_ContentText ? tips->m_ContentText->text : std::string(); };
    // The first active one in this order is reported, so leftovers of an earlier case would hide a
    // toast; ClearTips removes them.
    if (tips().m_UIGainCouponTips->gameObject()->activeSelf()) return "gain: " + text(tips().m_UIGainCouponTips.Get());
    if (tips().m_UINoCouponTips->gameObject()->activeSelf()) return "none: " + text(tips().m_UINoCouponTips.Get());
    UIToastTips* toast = tips().m_UIToastTips.Get();
    if (toast->gameObject()->activeSelf()) return "toast: " + toast->text->text;
    return "";
  }
  // A name in couponDic needs no fetch, so the tips can show it at once; a granted id left out
  // here makes ShowSeveral wait for its name.
  void Know(int couponId, const std::string& name) {
    Coupon coupon;
    coupon.couponId = couponId;
    coupon.couponName = name;
    game_->couponDic[couponId] = coupon;
  }
  // The order of the pairs is kept, and it matters: the toast goes by the first result.
  static GainCoupon Answer(std::vector<std::pair<int, std::string>> results) {
    GainCoupon answer;
    for (auto& [id, result] : results) answer.gainResultList.push_back({id, result});
    return answer;
  }
  /// Every result tips and the toast off, their animations over.
  void ClearTips() {
    for (UITipsBase* shown : {static_cast<UITipsBase*>(tips().m_UIGainCouponTips.Get()),
                              static_cast<UITipsBase*>(tips().m_UINoCouponTips.Get()),
                              static_cast<UITipsBase*>(tips().m_UIToastTips.Get())}) {
      shown->gameObject()->SetActive(false);
    }
    RunFor(0.5);
  }
  std::vector<std::string> GrantLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : log_) {
      // The prefixes stop before the colon, because toast lines have a plain colon and the other
      // two ways a full-width one with dashes.
      if (line.rfind("领券成功", 0) == 0 || line.rfind("领券失败", 0) == 0) lines.push_back(line);
    }
    return lines;
  }
};

TEST_F(CouponGrantTest, EachWayOfShowingAnAnswerShowsItsTipsTextAndLogLines) {
  enum Way { Single, Several, Toast };
  struct Case {
    const char* name;
    Way way;
    GainCoupon answer;
    std::string seen;
    std::vector<std::string> lines;
  };
  // Success is an exact match, so "SUCCESS" counts as refused. A toast looks at the first result
  // alone: with 2 refused and then 1 granted it says refused and logs just coupon 2. An empty
  // answer still brings up the empty-handed tips for several coupons, but nothing for the other
  // two ways.
  const std::vector<Case> cases = {
      {"single granted", Single, Answer({{1, "success"}}), "gain: 咖啡券", {"领券成功：---1"}},
      {"single refused", Single, Answer({{1, "out of stock"}}), "none: 已领完", {"领券失败：---1"}},
      {"single empty", Single, Answer({}), "", {}},
      {"several, one granted", Several, Answer({{1, "success"}, {2, "already gained"}}), "gain: 咖啡券\n",
       {"领券成功：---1", "领券失败：---2"}},
      {"several, both granted", Several, Answer({{1, "success"}, {2, "success"}}), "gain: 咖啡券\n书店券\n",
       {"领券成功：---1", "领券成功：---2"}},
      {"several, none granted", Several, Answer({{1, "SUCCESS"}, {2, "out of stock"}}), "none: 哇啊，空空如也！",
       {"领券失败：---1", "领券失败：---2"}},
      {"several, empty", Several, Answer({}), "none: 哇啊，空空如也！", {}},
      {"toast granted", Toast, Answer({{1, "success"}, {2, "out of stock"}}), "toast: 领取成功", {"领券成功:1"}},
      {"toast refused", Toast, Answer({{2, "out of stock"}, {1, "success"}}), "toast: 领取失败", {"领券失败:2"}},
      {"toast empty", Toast, Answer({}), "", {}},
  };
  // Both names are known beforehand, since no frame runs between the Show call and Seen().
  Know(1, "咖啡券");
  Know(2, "书店券");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearTips();
    log_.clear();
    if (c.way == Single) GrantResults::ShowSingle("prop", c.answer);
    if (c.way == Several) GrantResults::ShowSeveral("prop", c.answer);
    if (c.way == Toast) GrantResults::ShowToast("prop", c.answer);
    EXPECT_EQ(Seen(), c.seen);
    EXPECT_EQ(GrantLines(), c.lines);
  }
}

TEST_F(CouponGrantTest, LongNamesAreCutAtFifteenUnitsWithoutSplittingACharacter) {
  const std::string cjk15 = "一二三四五六七八九十甲乙丙丁戊";
  struct Case {
    const char* name;
    std::string coupon;
    std::string single;
    std::string several;
  };
  // Lengths count UTF-16 units: a CJK character here is one, the emoji two. Fourteen characters
  // put the emoji on units 15 and 16, so it is dropped whole; thirteen put it on 14 and 15, so it
  // stays. For a single coupon the line break appears only after a cut name, while ShowSeveral
  // ends the name with one break either way.
  const std::vector<Case> cases = {
      {"20 CJK characters", cjk15 + "己庚辛壬癸", cjk15 + "\n", cjk15 + "\n"},
      {"exactly 15", cjk15, cjk15, cjk15 + "\n"},
      {"a pair across units 15 and 16", "一二三四五六七八九十甲乙丙丁😀尾", "一二三四五六七八九十甲乙丙丁\n",
       "一二三四五六七八九十甲乙丙丁\n"},
      {"a pair ending at unit 15", "一二三四五六七八九十甲乙丙😀尾", "一二三四五六七八九十甲乙丙😀\n",
       "一二三四五六七八九十甲乙丙😀\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Know(7, c.coupon);
    ClearTips();
    GrantResults::ShowSingle("prop", Answer({{7, "success"}}));
    EXPECT_EQ(Seen(), "gain: " + c.single);
    ClearTips();
    GrantResults::ShowSeveral("prop", Answer({{7, "success"}}));
    EXPECT_EQ(Seen(), "gain: " + c.several);
  }
  // Sixteen units go in and fourteen come out, so the line break seen in the tips is not added by
  // CutName.
  EXPECT_EQ(Utf16Length(GrantResults::CutName("一二三四五六七八九十甲乙丙丁😀")), 14u);
}

TEST_F(CouponGrantTest, ADiamondTappedThroughTheCameraGrantsOnceAndIsGoneForTheRun) {
  GameObject& root = PlaceSample("diamond.pelorin", "Diamond", "钻石", 201, {"1001"});
  GameObject& diamond = Body(root);
  EXPECT_FALSE(diamond.activeSelf()) << "asleep until the user comes near";
  Arrive(root);
  ASSERT_TRUE(diamond.activeInHierarchy());
  // Taken before the tap, so the two frames of the tap count towards the time measured at the end.
  const double tapped = Now();
  TapThroughCamera(diamond);
  EXPECT_FALSE(diamond.activeSelf());
  EXPECT_TRUE(root.transform().GetChild(1)->gameObject()->activeSelf()) << "the effect plays";
  // A second tap and a second arrival go straight to the behaviour, as the inactive body can no
  // longer be hit by a finger.
  diamond.GetComponent<DimandController>()->OnMouseDown();
  diamond.GetComponent<DimandController>()->EnterPropArea();
  EXPECT_FALSE(diamond.activeSelf()) << "a taken diamond ignores wake-ups";
  RunUntil([&] { return !Seen().empty(); });
  EXPECT_EQ(Seen(), "gain: 咖啡满30减10");
  const std::optional<Coupon> held = Ledger(1001);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->isGained, 1);
  EXPECT_EQ(held->gotQuantity, 1) << "one grant for two taps";
  RunUntil([&] { return !shown_.empty(); });
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_EQ(shown_[0].prop, "钻石");
  EXPECT_TRUE(shown_[0].granted);
  while (root.activeSelf() && Now() < tapped + 3) RunRealTime(0.05);
  EXPECT_NEAR(Now() - tapped, DimandController::kRootOffSeconds, 0.1);
}

TEST_F(CouponGrantTest, ATapOnTipsInFrontOfADiamondStaysWithTheTips) {
  GameObject& root = PlaceSample("diamond.pelorin", "Diamond", "钻石", 201, {"1001"});
  Arrive(root);
  tips().SetGainCouponTipsState(true, std::string("咖啡券"), {});
  RunFor(0.4);
  TapThroughCamera(Body(root));
  EXPECT_TRUE(Body(root).activeSelf()) << "the tips cover the diamond";
  Tap(*tips().m_UIGainCouponTips->m_BtnExit->gameObject());
  RunFor(0.4);
  TapThroughCamera(Body(root));
  EXPECT_FALSE(Body(root).activeSelf()) << "taken once nothing covers it";
}

TEST_F(CouponGrantTest, ADiamondWithoutCouponsSendsNothingAndStillGoesAtTwoSeconds) {
  // This server accepts and records whatever is sent, so an empty record at the end shows that no
  // request reached it.
  test::RecordingServer peer(R"({"resultCode": "200", "success": true})");
  game_->apiUrl = peer.base();
  GameObject& root = PlaceSample("diamond.pelorin", "Diamond", "空钻石", 210, {});
  GameObject& chest = PlaceSample("treasure.pelorin", "Chest", "空宝箱", 211, {});
  EXPECT_EQ(Body(chest).transform().localScale(), Vec3(1)) << "only a chest with coupons stands larger";
  Arrive(root);
  Body(root).GetComponent<DimandController>()->OnMouseDown();
  // 1.9 s and then 2.1 s after the tap bracket the two-second limit.
  RunFor(1.9);
  EXPECT_TRUE(root.activeSelf());
  RunFor(0.2);
  EXPECT_FALSE(root.activeSelf());
  // Frames alone would not give a request time to arrive, so real time passes before the record is
  // read.
  RunRealTime(0.2);
  EXPECT_THAT(peer.received(), IsEmpty());
}

TEST_F(CouponGrantTest, AChestTappedTwiceAsksForHeadersOnceThenGrantsAndShowsTheOneGrantedName) {
  GameObject& root = PlaceSample("treasure.pelorin", "Chest", "宝箱", 202, {"1002", "1003"});
  GameObject& chest = Body(root);
  EXPECT_EQ(chest.transform().localScale(), Vec3(3)) << "a chest with coupons stands larger";
  Arrive(root);
  auto* behaviour = chest.GetComponent<TreatureController>();
  TapThroughCamera(chest);
  behaviour->OnMouseDown();
  EXPECT_EQ(behaviour->m_animator->currentStateName(), "Open");
  // The pending request sits in actionDic until its headers come; a second tap that asked again
  // would leave two entries.
  ASSERT_EQ(game_->actionDic.size(), 1u) << "one header request";
  // Long enough in real time for a grant sent too early to show up in the ledger.
  RunRealTime(0.3);
  EXPECT_EQ(Ledger(1002)->isGained, 0) << "no grant before the headers arrive";
  HeaderRequestData headers{game_->actionDic.begin()->first, game_->header};
  game_->SendHeaderToUnity(ToJson(headers));
  RunUntil([&] { return !Seen().empty(); });
  EXPECT_EQ(Seen(), "gain: 免税店9折券\n") << "the name was fetched before the tips showed";
  EXPECT_EQ(Ledger(1002)->gotQuantity, 1);
  EXPECT_EQ(Ledger(1003)->isGained, 0) << "out of stock";
  EXPECT_EQ(Logged("领券失败：---"), std::vector<std::string>{"领券失败：---1003"});
  RunUntil([&] { return !shown_.empty(); });
  ASSERT_EQ(shown_.size(), 2u);
  EXPECT_TRUE(shown_[0].granted);
  EXPECT_FALSE(shown_[1].granted);
  RunFor(2);
  EXPECT_FALSE(root.activeSelf()) << "gone 2 s after the tap";
}

TEST_F(CouponGrantTest, ARedPacketOpensOnTheFirstTapAndGrantsOnTheSecond) {
  GameObject& root = PlaceSample("red_package.pelorin", "RedPackage", "红包", 208, {"1012"});
  GameObject* camera = GameObject::Create("Main Camera");
  camera->SetTag("MainCamera");
  camera->AddComponent<Camera>();
  // The manager exists before the user arrives, because arriving hands it the controller it is to
  // open.
  RedPackage3DManager* manager = RedPackage3DManager::Create(*camera);
  Run(1, kFrame);
  UIMainPanel& main = *panels().m_MainPanel;
  Arrive(root);
  EXPECT_EQ(Body(root).name(), "红包");
  EXPECT_TRUE(main.m_BtnRedPackage->gameObject()->activeSelf());
  EXPECT_EQ(manager->m_RedPackageController.Get(), Body(root).GetComponent<RedPackageController>());
  main.m_BtnRedPackage->onClick.Invoke();
  RedPackage3D& packet = *manager->m_RedPackage3D;
  ASSERT_TRUE(packet.gameObject()->activeInHierarchy());
  EXPECT_TRUE(main.m_RightBarMask->activeSelf());
  TapThroughCamera(*packet.gameObject());
  EXPECT_EQ(packet.redPackageStage, RedPackage3D::open);
  // The tap itself has already run up to two frames of 20 ms, so this stops at no more than 1.84
  // s, and the next 0.15 s lead past 1.9 s.
  RunFor(1.8);
  EXPECT_TRUE(packet.m_RedPackageObj->activeSelf());
  RunFor(0.15);
  EXPECT_FALSE(packet.m_RedPackageObj->activeSelf()) << "the closed packet goes 1.9 s after opening";
  RunRealTime(0.3);
  EXPECT_EQ(Ledger(1012)->isGained, 0) << "opening grants nothing";
  TapThroughCamera(*packet.gameObject());
  EXPECT_FALSE(packet.gameObject()->activeInHierarchy());
  // The closed packet is switched back on while its holder is off, ready for the next red packet.
  EXPECT_TRUE(packet.m_RedPackageObj->activeSelf());
  EXPECT_FALSE(root.activeSelf());
  EXPECT_FALSE(main.m_BtnRedPackage->gameObject()->activeSelf());
  EXPECT_FALSE(main.m_RightBarMask->activeSelf());
  RunUntil([&] { return !Seen().empty(); });
  EXPECT_EQ(Seen(), "toast: 领取成功");
  EXPECT_EQ(Ledger(1012)->isGained, 1);
}

TEST_F(CouponGrantTest, TheFirstRedPacketPictureLoadedStaysOnThePacketForEveryLaterRedPacket) {
  GameObject* camera = GameObject::Create("Main Camera");
  RedPackage3DManager* manager = RedPackage3DManager::Create(*camera);
  GameObject& first = PlaceSample("red_package.pelorin", "RedPackage", "红包一", 208, {"1012"});
  // Twenty metres away, so the walker at the first packet does not wake this one too.
  GameObject& second = PlaceSample("red_package.pelorin", "RedPackage", "红包二", 209, {"1012"}, {20, 0, 5});
  Body(first).GetComponent<RedPackageController>()->propIcon = backend_->base() + "/content/pictures/coupon.png";
  Body(second).GetComponent<RedPackageController>()->propIcon = backend_->base() + "/content/pictures/store.png";
  RedPackage3D& packet = *manager->m_RedPackage3D;
  Arrive(first);
  RunUntil([&] { return packet.defaultTex != nullptr; });
  ASSERT_TRUE(packet.defaultTex);
  const std::shared_ptr<Texture> picture = packet.defaultTex;
  // The width identifies the picture: coupon.png is 512 wide, store.png 320.
  EXPECT_EQ(picture->width, 512) << "coupon.png";
  const Material& material = *packet.m_CouponMesh->material();
  EXPECT_EQ(material.mainTexture(), picture);
  EXPECT_EQ(material.GetTexture("_EmissionMap"), picture);
  Arrive(second);
  RunRealTime(0.3);
  EXPECT_EQ(manager->m_RedPackageController.Get(), Body(second).GetComponent<RedPackageController>());
  EXPECT_EQ(packet.defaultTex, picture);
  EXPECT_EQ(material.mainTexture(), picture);
  // Downloads are stored under the last part of their address, which lets the files tell what was
  // requested.
  const std::string cache = ResourceManager::Instance()->saveFilePath;
  EXPECT_TRUE(std::filesystem::exists(cache + "coupon.png"));
  EXPECT_FALSE(std::filesystem::exists(cache + "store.png")) << "the later picture is never fetched";
}

/// Serves one picture over loopback, each answer `delay` late.
class SlowPictureServer {
 public:
  SlowPictureServer(const std::string& file, std::chrono::milliseconds delay) {
    std::ostringstream bytes;
    bytes << std::ifstream(file, std::ios::binary).rdbuf();
    // The pattern answers any path, and the picture is captured by value because `bytes` is gone
    // once the constructor returns.
    server_.Get(".*", [picture = bytes.str(), delay](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(delay);
      res.set_content(picture, "image/png");
    });
    // Binding first makes the free port known, so base_ can be set before the blocking listen
    // starts on its own thread.
    const int port = server_.bind_to_any_port("127.0.0.1");
    base_ = "http://127.0.0.1:" + std::to_string(port);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::yield();
  }
  ~SlowPictureServer() {
    // stop() makes the listen call return; without it join() would wait forever, and destroying an
    // unjoined thread would end the program.
    server_.stop();
    thread_.join();
  }
  const std::string& base() const { return base_; }

 private:
  httplib::Server server_;
  std::thread thread_;
  std::string base_;
};

TEST_F(CouponGrantTest, OfTwoRedPacketPicturesLoadingAtOnceTheFirstToArriveStays) {
  SlowPictureServer slow(std::string(PELORIN_CONTENT_DIR) + "/pictures/coupon.png", std::chrono::milliseconds(400));
  GameObject* camera = GameObject::Create("Main Camera");
  RedPackage3DManager* manager = RedPackage3DManager::Create(*camera);
  GameObject& first = PlaceSample("red_package.pelorin", "RedPackage", "红包一", 208, {"1012"});
  GameObject& second = PlaceSample("red_package.pelorin", "RedPackage", "红包二", 209, {"1012"}, {20, 0, 5});
  Body(first).GetComponent<RedPackageController>()->propIcon = slow.base() + "/late/coupon.png";
  Body(second).GetComponent<RedPackageController>()->propIcon = backend_->base() + "/content/pictures/store.png";
  RedPackage3D& packet = *manager->m_RedPackage3D;
  Arrive(first);
  Arrive(second);
  RunUntil([&] { return packet.defaultTex != nullptr; });
  ASSERT_TRUE(packet.defaultTex);
  EXPECT_EQ(packet.defaultTex->width, 320) << "store.png arrived first";
  RunRealTime(0.6);
  EXPECT_TRUE(std::filesystem::exists(ResourceManager::Instance()->saveFilePath + "coupon.png")) << "the late one arrived";
  EXPECT_EQ(packet.defaultTex->width, 320) << "and did not replace it";
  EXPECT_EQ(packet.m_CouponMesh->material()->mainTexture(), packet.defaultTex);
}

TEST_F(CouponGrantTest, AResultCountsAsShownOnlyWhenItsTipsShowIt) {
  Know(1, "咖啡券");
  Know(2, "书店券");
  Know(3, "快餐券");
  // The three calls fall at 0, 0.1 and 0.6 s; the second meets the tips still showing and is
  // dropped.
  GrantResults::ShowSingle("钻石", Answer({{1, "success"}}));
  RunFor(0.1);
  GrantResults::ShowSingle("钻石", Answer({{2, "success"}}));
  RunFor(0.5);
  EXPECT_EQ(Seen(), "gain: 咖啡券") << "tips asked for again while showing show once";
  GrantResults::ShowSingle("宝箱", Answer({{3, "success"}}));
  RunFor(0.7);
  EXPECT_EQ(Seen(), "gain: 快餐券") << "shown once the first tips have folded";
  std::vector<std::string> reported;
  for (const GrantShown& g : shown_) reported.push_back(g.prop + " " + g.shown);
  EXPECT_THAT(reported, ElementsAre("钻石 咖啡券", "宝箱 快餐券"));
}

TEST_F(CouponGrantTest, AChestShowsTheNamesThatArrivedAndTheIdsOfTheRestAfterTheNameWait) {
  Know(1, "咖啡券");
  game_->apiUrl = test::RefusedBase();
  GrantResults::ShowSeveral("宝箱", Answer({{1, "success"}, {2, "success"}, {3, "out of stock"}}));
  // Stops 0.1 s short of the wait; the next 0.5 s end 0.4 s past it, when coupon 2 appears by its
  // id.
  RunFor(GrantResults::kNameWaitSeconds - 0.1);
  EXPECT_EQ(Seen(), "") << "waiting for the second name";
  RunFor(0.5);
  EXPECT_EQ(Seen(), "gain: 咖啡券\n2\n");
  ASSERT_EQ(shown_.size(), 3u);
  // A report carries the whole text of the tips, not just the line of its own coupon.
  EXPECT_EQ(shown_[1].shown, "咖啡券\n2\n");
}

TEST_F(CouponGrantTest, AGrantThatNeverAnswersShowsNothingAndThePropIsGoneAllTheSame) {
  game_->apiUrl = test::RefusedBase();
  GameObject& diamond = PlaceSample("diamond.pelorin", "Diamond", "钻石", 201, {"1001"});
  GameObject& chest = PlaceSample("treasure.pelorin", "Chest", "宝箱", 202, {"1002"});
  Body(diamond).GetComponent<DimandController>()->OnMouseDown();
  Body(chest).GetComponent<TreatureController>()->OnMouseDown();
  // The first entry is the chest's request: a diamond sends its grant without asking for headers.
  HeaderRequestData headers{game_->actionDic.begin()->first, game_->header};
  game_->SendHeaderToUnity(ToJson(headers));
  // Covers the two seconds until the props go, and in real time so that the refused connections
  // are noticed.
  RunRealTime(2.1);
  EXPECT_EQ(Seen(), "");
  EXPECT_THAT(shown_, IsEmpty());
  EXPECT_FALSE(diamond.activeSelf());
  EXPECT_FALSE(chest.activeSelf());
}

}  // namespace
}  // namespace pel
