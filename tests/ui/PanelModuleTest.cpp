/*
 * Drives the store card, the ticket, the red packet and the drawing panel with taps, strokes and
 * found shops, and checks what they show, what is logged and what the backend counted.
 * PanelModuleTest puts the authored panels into the UI and points the settings at the test
 * backend; DrawingTest adds a camera, a drawing manager and a zone. Backend answers take their own
 * time, so tests wait with RunUntil or RunRealTime before checking. Records placed in storeInfoDic
 * or couponDic beforehand spare a panel the query.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/GameMgr.h"
#include "core/PelorinSettings.h"
#include "engine/assets/AssetBundle.h"
#include "engine/host/HostBridge.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextWidth.h"
#include "engine/ui/UILayoutAssets.h"
#include "minigames/ActivityMgr.h"
#include "minigames/PuzzleGame.h"
#include "props/DrawLineController.h"
#include "props/StoreController.h"
#include "props/TicketController.h"
#include "tests/props/CouponPropsFixture.h"
#include "tests/support/RecordingHost.h"
#include "ui/DrawLineManager.h"
#include "ui/StoreMgr.h"
#include "ui/UIButtonComment.h"
#include "ui/UIDrawLinePanel.h"
#include "ui/UIGainCouponTips.h"
#include "ui/UILoadSliderPanel.h"
#include "ui/UIMainPanel.h"
#include "ui/UINoCouponTips.h"
#include "ui/UIRedPackagePanel.h"
#include "ui/UIStore.h"
#include "ui/UIStoreInfo.h"
#include "ui/UITicket.h"
#include "ui/WordGenerator.h"

namespace pel {
namespace {

using ::testing::ElementsAre;

/// The module with the authored store, ticket, red packet and drawing panels, granting through
/// the backend stand-in.
class PanelModuleTest : public test::CouponPropsTest {
 protected:
  // Swaps authored panels in for the fixture's own: each existing child is renamed with an
  // "Unused" prefix, then a copy from the bundle takes over its name, so a lookup by name meets
  // one object. The registrations that follow tie the same names to the real panel behaviours,
  // which the accessors below rely on when they cast.
  void BeforeInit() override {
    RegisterUILayoutAssets();
    auto bundle = AssetBundle::LoadFromFile(PELORIN_UI_BUNDLE);
    ASSERT_TRUE(bundle);
    std::shared_ptr<GameObject> authored = bundle->LoadAsset("uimgr");
    // The loop below still copies from `authored`, so the bundle has to be let go without taking
    // its loaded objects along.
    bundle->Unload(false);
    Transform& registry = *root_->transform().Find("Canvas/UI/UIPanelMgr");
    for (const char* name : {"UIStorePanel", "UITicketPanel", "UIRedPackagePanel", "UIDrawLinePanel", "ActivityPanel",
                             "PuzzleGamePanel"}) {
      Transform* stand = registry.Find(name);
      stand->gameObject()->SetName(std::string("Unused") + name);
      GameObject::Instantiate(*authored->transform().Find(std::string("Canvas/UI/UIPanelMgr/") + name)->gameObject(),
                              &registry)
          ->SetName(name);
    }
    UIPanelMgr::RegisterPanel("UIStorePanel", [](GameObject& c) -> UIPanelBase* { return c.AddComponent<UIStore>(); });
    UIPanelMgr::RegisterPanel("UITicketPanel", [](GameObject& c) -> UIPanelBase* { return c.AddComponent<UITicket>(); });
    UIPanelMgr::RegisterPanel("UIRedPackagePanel",
                              [](GameObject& c) -> UIPanelBase* { return c.AddComponent<UIRedPackagePanel>(); });
    UIPanelMgr::RegisterPanel("UIDrawLinePanel",
                              [](GameObject& c) -> UIPanelBase* { return c.AddComponent<UIDrawLinePanel>(); });
    UIPanelMgr::RegisterPanel("ActivityPanel", [](GameObject& c) -> UIPanelBase* { return c.AddComponent<ActivityMgr>(); });
    UIPanelMgr::RegisterPanel("PuzzleGamePanel", [](GameObject& c) -> UIPanelBase* { return c.AddComponent<PuzzleGame>(); });
    stores_ = GameObject::Create("StoreMgr")->AddComponent<StoreMgr>();
  }
  void SetUp() override {
    test::CouponPropsTest::SetUp();
    // The store calls wait for a fresh header from the host, except in desktop test mode.
    saved_ = PelorinSettings::Current();
    // The settings are shared by the whole process, so a changed copy is set here and TearDown
    // puts `saved_` back. The base SetUp has to run first, because it provides `backend_` and
    // `game_`.
    PelorinSettings settings = saved_;
    settings.debugServerUrl = backend_->base();
    PelorinSettings::Set(settings);
    game_->runAtWindow = true;
  }
  void TearDown() override {
    PelorinSettings::Set(saved_);
    for (const char* name : {"UITicketPanel", "UIRedPackagePanel", "ActivityPanel", "PuzzleGamePanel"}) {
      UIPanelMgr::RegisterPanel(name, {});
    }
    // The callback is static and would otherwise outlive the panel it opens.
    TicketController::openTicketPanel = nullptr;
    test::CouponPropsTest::TearDown();
  }
  // Each call makes a new object, even for an id used before, and sets no shop name: the name on
  // the card has to come from the backend or from the cache. The two comments are what the flying
  // comments draw on.
  StoreController& Shop(int storeId) {
    auto* shop = GameObject::Create("Shop" + std::to_string(storeId))->AddComponent<StoreController>();
    shop->storeId = storeId;
    shop->comments = {"好喝", "很香"};
    return *shop;
  }
  UIStore& Store() { return *dynamic_cast<UIStore*>(panels().m_UIStorePanel.Get()); }
  UITicket& Ticket() { return *dynamic_cast<UITicket*>(panels().m_UITicketPanel.Get()); }
  UIRedPackagePanel& Packet() { return *dynamic_cast<UIRedPackagePanel*>(panels().m_UIRedPackagePanel.Get()); }
  UIStoreInfo& Card() { return *Store().m_uiStoreInfo; }
  // True only once the card has stopped moving, so waiting for it also waits for the animation to
  // end. The text is checked for null before it is read.
  bool CardShows(const std::string& name) {
    return Card().m_isShow && !Card().m_isMove && Card().m_storeName && Card().m_storeName->text == name;
  }
  /// A shop whose record is cached, so that finding it shows its card at once.
  StoreController& KnownShop(int storeId, const std::string& name) {
    StoreInfo info;
    info.storeId = std::to_string(storeId);
    info.storeName = name;
    stores_->storeInfoDic[storeId] = info;
    return Shop(storeId);
  }
  /// What the card ends on: the shop's name, or "" when folded.
  std::string CardEndsOn() {
    // Three seconds leave room for a fold followed by an unfold. A card still moving after that
    // gives "moving", which matches no expected value, so a card that never settles fails the test
    // instead of passing by chance.
    RunFor(3);
    if (Card().m_isMove) return "moving";
    return Card().m_isShow ? Card().m_storeName->text : "";
  }
  /// A tapped ticket of the stand of scene 203 for `coupon`, as the stand hands it over.
  void TapTicket(int couponId, const std::string& name) {
    // Puts the coupon both in the module's dictionary and on the ticket, then opens the panel
    // through the static callback, which must be set by then. Coupon 1003 is given scene 202 and
    // any other 203. The 0.4 seconds let the panel open before the caller taps it.
    Coupon coupon;
    coupon.couponId = couponId;
    coupon.couponName = name;
    game_->couponDic[couponId] = coupon;
    auto* ticket = GameObject::Create("Ticket")->AddComponent<TicketController>();
    ticket->coupon = coupon;
    ticket->sceneId = couponId == 1003 ? 202 : 203;
    TicketController::openTicketPanel(*ticket);
    RunFor(0.4);
  }
  StoreMgr* stores_ = nullptr;
  PelorinSettings saved_;
};

TEST_F(PanelModuleTest, AFoundShopShowsItsCardFromTheBackendOnceThenFromTheCache) {
  StoreController& coffee = Shop(301);
  stores_->FoundStore(coffee);
  RunUntil([&] { return CardShows("航站楼咖啡"); });
  ASSERT_TRUE(CardShows("航站楼咖啡"));
  EXPECT_EQ(Card().m_storeType->text, "咖啡 | 06:00-22:00");
  EXPECT_EQ(Card().m_storeDesc->text, "现磨咖啡与轻食，登机前来一杯。");
  EXPECT_EQ(Card().m_discountText->text, "满30减10");
  EXPECT_NEAR(Card().m_rect->sizeDelta.y, 335, 0.05f);

  // A second shop while the card is up folds it and shows the new one.
  stores_->FoundStore(Shop(303));
  // The first card is still up here, so this waits for its fold, the backend's answer and the new
  // unfold together.
  RunUntil([&] { return CardShows("机场书店"); });
  ASSERT_TRUE(CardShows("机场书店"));
  EXPECT_FALSE(Card().m_discountText->gameObject()->activeSelf()) << "the bookshop has no tags";

  // The coffee shop again: from the cache, with no query (the cached record is what shows).
  stores_->storeInfoDic.at(301).storeName = "缓存的咖啡";
  stores_->FoundStore(coffee);
  RunFor(3);
  EXPECT_TRUE(CardShows("缓存的咖啡"));

  StoreMgr::StoreLost();
  RunFor(2);
  EXPECT_FALSE(Card().m_isShow);
  // The height is checked as well as the flag, so a card that is marked hidden but still takes up
  // room is caught.
  EXPECT_NEAR(Card().m_rect->sizeDelta.y, 0, 0.05f);
  EXPECT_FALSE(Store().m_BtnComment->gameObject()->activeSelf());
}

TEST_F(PanelModuleTest, TheUnfoldButtonIsInsideTheShownCardAndTheUnfoldedCardShowsTheDescription) {
  stores_->FoundStore(Shop(301));
  RunUntil([&] { return CardShows("航站楼咖啡"); });
  ASSERT_TRUE(CardShows("航站楼咖啡"));
  // A tap at the button's place, not a call of its handler, so a button lying outside the card or
  // under something else would fail here.
  Tap(*Card().m_btnShowDesc->gameObject());
  EXPECT_TRUE(Card().m_showDesc) << "the tap reached the button";
  RunFor(3);
  const float h = 40.5f;  // 15 characters: one line
  // The unfolded height is the plain card's 335, plus 110, plus the text: 335 + 110 + 40.5 = 485.5
  // for one line.
  EXPECT_NEAR(Card().m_rect->sizeDelta.y, 335 + 110 + h, 0.05f);
  const Rect card = Card().m_rect->worldRect();
  const Rect desc = Card().m_storeDesc->rectTransform()->worldRect();
  // In these rects y is the lower edge and y + height the upper one, so the two comparisons hold
  // the description within the card from both sides. The height check keeps an empty rect from
  // passing.
  EXPECT_GE(desc.y, card.y) << "the description ends inside the card";
  EXPECT_LE(desc.y + desc.height, card.y + card.height);
  EXPECT_GT(desc.height, 0);
}

TEST_F(PanelModuleTest, TheCardEndsOnTheShopFoundLastWhateverItWasDoing) {
  // Both records are cached, so no backend answer shifts the timing and the 0.1 second pauses in
  // the cases land while the card is still moving. In the first case the coffee shop is found, the
  // bookshop follows 0.1 seconds later, and the card must settle on 书店.
  StoreController& coffee = KnownShop(301, "咖啡");
  StoreController& books = KnownShop(303, "书店");
  struct Case {
    const char* name;
    std::function<void()> steps;
    std::string endsOn;
  };
  const std::vector<Case> cases = {
      {"a second shop while the card opens", [&] { stores_->FoundStore(coffee); RunFor(0.1); stores_->FoundStore(books); }, "书店"},
      {"lost while the card opens", [&] { stores_->FoundStore(coffee); RunFor(0.1); StoreMgr::StoreLost(); }, ""},
      {"the first shop again while the card folds for the second",
       [&] { stores_->FoundStore(coffee); RunFor(2); stores_->FoundStore(books); RunFor(0.1); stores_->FoundStore(coffee); }, "咖啡"},
      {"found again while the card folds away",
       [&] { stores_->FoundStore(coffee); RunFor(2); StoreMgr::StoreLost(); RunFor(0.1); stores_->FoundStore(coffee); }, "咖啡"},
      {"lost and found again while the card opens",
       [&] { stores_->FoundStore(books); RunFor(0.1); StoreMgr::StoreLost(); stores_->FoundStore(books); }, "书店"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Folds whatever the case before left open, so each case starts from a closed card.
    StoreMgr::StoreLost();
    RunFor(3);
    c.steps();
    EXPECT_EQ(CardEndsOn(), c.endsOn);
  }
  // The last case ends with the bookshop on the card, so this finds the shop that is already
  // shown.
  stores_->FoundStore(books);
  EXPECT_EQ(CardEndsOn(), "书店") << "a later find of the shop shown is not turned away";
}

TEST_F(PanelModuleTest, AnAnswerForAShopNoLongerInViewIsKeptButNotShown) {
  StoreController& books = KnownShop(303, "书店");
  stores_->FoundStore(Shop(301));
  // Lost in the same frame as it was found, so the answer can come only afterwards. Its arrival is
  // seen by the record turning up in the cache, and one more second gives a wrongly opened card
  // time to appear.
  StoreMgr::StoreLost();
  RunUntil([&] { return stores_->storeInfoDic.count(301) > 0; });
  RunFor(1);
  EXPECT_FALSE(Card().m_isShow) << "lost before its answer";
  ASSERT_EQ(stores_->storeInfoDic.count(301), 1u) << "but kept";

  // Without this the second find would be served from the cache and there would be no late answer
  // to test. The bookshop's record stays cached, so its card need not wait.
  stores_->storeInfoDic.erase(301);
  stores_->FoundStore(Shop(301));
  stores_->FoundStore(books);
  RunUntil([&] { return stores_->storeInfoDic.count(301) > 0; });
  EXPECT_EQ(CardEndsOn(), "书店") << "another shop was found before the answer";
}

TEST_F(PanelModuleTest, NoCardOpensOverAGameTheActivityOrTheRedPacket) {
  StoreController& coffee = KnownShop(301, "咖啡");
  auto& activity = *dynamic_cast<ActivityMgr*>(panels().m_AcitvityPanel.Get());
  auto& puzzle = *dynamic_cast<PuzzleGame*>(panels().m_PuzzleGamePanel.Get());
  struct Case {
    const char* name;
    std::function<void()> open;
    std::function<bool()> stillOpen;
    std::function<void()> close;
  };
  // Each case names how to open a panel, how to tell that it is still open and how to close it.
  // The same find is made twice: while the panel is open it must leave the card folded and the
  // panel untouched, and after closing it must show the card, which proves that the block is
  // lifted again.
  const std::vector<Case> cases = {
      {"the activity panel", [&] { activity.Show(0, {}); }, [&] { return activity.isPlaying; }, [&] { activity.HidePanel(); }},
      {"a game's entry screen", [&] { puzzle.Show(0, {}); }, [&] { return puzzle.IsOpen(); }, [&] { puzzle.GameClose1(); }},
      {"the red packet panel", [&] { Packet().Show(202, {1001}); }, [&] { return Packet().m_visible; },
       [&] { Packet().OnBtnExitClick(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.open();
    RunFor(0.5);
    stores_->FoundStore(coffee);
    EXPECT_EQ(CardEndsOn(), "");
    EXPECT_TRUE(c.stillOpen());
    c.close();
    RunFor(0.5);
    stores_->FoundStore(coffee);
    EXPECT_EQ(CardEndsOn(), "咖啡") << "once it is closed";
    // Folds the card so that the next panel opens over an empty screen.
    StoreMgr::StoreLost();
    RunFor(3);
  }
}

TEST_F(PanelModuleTest, EachFlyingCommentIsAsWideAsItsShapedTextOnOneLine) {
  GameObject& words = *Store().wordGenerator->gameObject();
  const Text& templateText = *words.transform().GetChild(0)->gameObject()->GetComponent<Text>();
  EXPECT_EQ(templateText.horizontalOverflow, HorizontalWrapMode::Overflow);
  StoreController& shop = KnownShop(301, "咖啡");
  // One comment in Chinese and one mixing Latin letters with an emoji, whose glyphs differ in
  // width, so a width worked out as characters times size would not match both.
  shop.comments = {"拿铁好喝", "Flat white 😀"};
  stores_->FoundStore(shop);
  RunFor(1);
  Store().ShowOrHideShopComment(&shop);
  RunFor(1);
  int checked = 0;
  for (int i = 0; i < words.transform().childCount(); ++i) {
    const Text* text = words.transform().GetChild(i)->gameObject()->GetComponent<Text>();
    // Passes over children that are not on show or hold no text; they have no width worth
    // comparing.
    if (!text || !text->gameObject()->activeSelf() || text->text.empty()) continue;
    const auto shaped = ShapedTextWidth(text->text, text->fontSize);
    if (!shaped) GTEST_SKIP() << "no font";
    EXPECT_FLOAT_EQ(text->rectTransform()->sizeDelta.x, *shaped) << text->text;
    ++checked;
  }
  // Without this count the test would pass if the loop had skipped every child.
  EXPECT_GE(checked, 2);
  EXPECT_LT(*ShapedTextWidth("Flat white", 30), 10 * 30) << "narrower than characters times size";
}

TEST_F(PanelModuleTest, TwoFindsBeforeTheAnswerQueryTwiceAndCacheOneRecord) {
  StoreController& coffee = Shop(301);
  stores_->FoundStore(coffee);
  // The first answer has not come yet, so the cache is still empty and this find sends a query of
  // its own. Both answers carry the same id and therefore end in one record.
  stores_->FoundStore(coffee);
  RunUntil([&] { return Logged("查询店铺详情返回结果").size() == 2; });
  EXPECT_EQ(Logged("查询店铺详情返回结果").size(), 2u);
  EXPECT_EQ(stores_->storeInfoDic.size(), 1u);
  RunUntil([&] { return CardShows("航站楼咖啡"); });
  stores_->FoundStore(coffee);
  // Leaves time for a third answer to be logged, had the find sent a query.
  RunRealTime(0.3);
  EXPECT_EQ(Logged("查询店铺详情返回结果").size(), 2u) << "a third find is served from the cache";
}

TEST_F(PanelModuleTest, AShopWithoutItsBehaviourOrRecordShowsNothing) {
  // An object without a StoreController has no store id to ask for, so it is reported by name.
  // Shop 999 does have one, but the backend gives no usable record for it; the wait lets that
  // answer come in before the log is read.
  stores_->FoundStore(*GameObject::Create("BareShop"));
  stores_->FoundStore(Shop(999));
  RunRealTime(0.5);
  EXPECT_FALSE(Card().m_isShow);
  EXPECT_THAT(Logged("StoreMgr: "), ElementsAre("StoreMgr: the shop BareShop has no StoreController",
                                                "StoreMgr: no usable record for store 999"));
}

TEST_F(PanelModuleTest, TheLostSignalAndTheMiniGameButtonFoldTheCard) {
  // Two ways to lose the shop, each tried on an open card. On the second pass the record of 301 is
  // already cached, so the card opens without a query.
  for (const std::function<void()>& lose : std::vector<std::function<void()>>{
           [&] { game_->SignalLost(); }, [&] { panels().m_MainPanel->OnBtnMiniGameClick(); }}) {
    stores_->FoundStore(Shop(301));
    RunUntil([&] { return CardShows("航站楼咖啡"); });
    ASSERT_TRUE(CardShows("航站楼咖啡"));
    lose();
    RunFor(2);
    EXPECT_FALSE(Card().m_isShow);
  }
}

TEST_F(PanelModuleTest, TheCommentsButtonStartsAndStopsTheFlyingComments) {
  stores_->FoundStore(Shop(301));
  RunUntil([&] { return CardShows("航站楼咖啡"); });
  GameObject& words = *Store().wordGenerator->gameObject();
  Tap(*Store().m_BtnComment->gameObject());
  EXPECT_TRUE(words.activeSelf());
  // The button's picture follows the state: sprite 1 while comments fly, sprite 0 once they are
  // stopped.
  EXPECT_EQ(Store().m_BtnComment->m_img->sprite, game_->commentSprites[1]);
  RunFor(30);
  EXPECT_LT(words.transform().childCount(), 30) << "comments past the left edge are reused";
  Tap(*Store().m_BtnComment->gameObject());
  EXPECT_FALSE(words.activeSelf());
  EXPECT_EQ(Store().m_BtnComment->m_img->sprite, game_->commentSprites[0]);
}

TEST_F(PanelModuleTest, TheTicketClaimsOnceAndShowsTheCutName) {
  // The name has 20 characters and the result shows the first 15, so 一二三四五六七八九十 is followed by
  // 一二三四五 and the rest is cut.
  TapTicket(1004, "一二三四五六七八九十一二三四五六七八九十");
  ASSERT_TRUE(Ticket().m_visible);
  Tap(*Ticket().m_btnGet->gameObject());
  // Comes straight after the first tap, before the result is shown. The log and the backend's
  // ledger below must both show one claim.
  Tap(*Ticket().m_btnGet->gameObject());
  RunUntil([&] { return !shown_.empty(); });
  RunRealTime(0.5);
  ASSERT_EQ(shown_.size(), 1u) << "a second tap during the hide sends no second request";
  EXPECT_EQ(shown_[0].shown, "一二三四五六七八九十一二三四五");
  EXPECT_EQ(tips().m_UIGainCouponTips->m_ContentText->text, "一二三四五六七八九十一二三四五");
  EXPECT_THAT(Logged("领券成功：---"), ElementsAre("领券成功：---1004"));
  EXPECT_EQ(Ledger(1004)->gotQuantity, 1);
}

TEST_F(PanelModuleTest, AFailedClaimShowsSoldOutAndAResultUpSendsNothing) {
  // The backend refuses coupon 1003, which gives this test its failed claim.
  TapTicket(1003, "贵宾休息室体验券");
  Tap(*Ticket().m_btnGet->gameObject());
  RunUntil([&] { return !shown_.empty(); });
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_FALSE(shown_[0].granted);
  EXPECT_EQ(tips().m_UINoCouponTips->m_ContentText->text, "已领完");
  EXPECT_THAT(Logged("领券失败："), ElementsAre("领券失败：1003"));

  TapTicket(1004, "餐饮满100减20");
  ASSERT_TRUE(tips().m_UINoCouponTips->gameObject()->activeSelf());
  // Calls the handler directly, so the outcome rests on its own check for a result on show and not
  // on whether the tip covers the button. The unchanged ledger of 1004 shows that nothing reached
  // the backend.
  Ticket().OnBtnGetClick();
  RunRealTime(0.5);
  EXPECT_EQ(shown_.size(), 1u);
  EXPECT_EQ(Ledger(1004)->gotQuantity, 0);
}

TEST_F(PanelModuleTest, TheRedPacketShowsTheLastResultAndRetiresTheActivity) {
  // Takes the coupon out of the dictionary so that the packet has to fetch it; the check on
  // couponDic further down looks for the fetched record.
  game_->couponDic.erase(1001);
  // The order matters: 1001 is granted and 1003, coming last, is refused, so the text left on the
  // packet is 已领完.
  Packet().Show(202, {1001, 1003});
  RunFor(0.4);
  Tap(*Packet().m_btnPackage->gameObject());
  // A second click right after the tap. Two coupons must still give two results, where a second
  // grant would bring more.
  Packet().RedPackageClick();
  RunUntil([&] { return shown_.size() == 2; });
  RunRealTime(0.7);
  ASSERT_EQ(shown_.size(), 2u) << "one grant";
  EXPECT_EQ(Packet().m_redPackageText->text, "已领完");
  EXPECT_TRUE(Packet().m_redPackageText->gameObject()->activeSelf());
  EXPECT_THAT(Logged("领券成功："), ElementsAre("领券成功：1001"));
  EXPECT_THAT(Logged("领券失败:"), ElementsAre("领券失败:1003"));
  ASSERT_TRUE(game_->couponDic.count(1001));
  EXPECT_EQ(game_->couponDic.at(1001).couponName, "咖啡满30减10") << "fetched and cached under its own id";
  EXPECT_FALSE(panels().m_MainPanel->m_BtnMiniGame->gameObject()->activeSelf());
}

/// The drawing panel open in a drawing zone, with the scene's drawing manager and camera.
class DrawingTest : public PanelModuleTest {
 protected:
  void SetUp() override {
    PanelModuleTest::SetUp();
    GameObject* camera = GameObject::Create("Main Camera");
    camera->SetTag("MainCamera");
    camera->AddComponent<Camera>();
    drawing_ = GameObject::Create("DrawLineManager")->AddComponent<DrawLineManager>();
    drawing_->m_target = GameObject::CreateTemplate("Line");
    drawing_->m_target->AddComponent<LineRenderer>();
    zone_ = GameObject::Create("Zone");
    // One frame for the new camera and manager to start before the zone is handed over and the
    // panel opens.
    Run(1, kFrame);
    drawing_->SetDrawLineState(&zone_->transform());
    Drawing().Show(0, {});
  }
  UIDrawLinePanel& Drawing() { return *dynamic_cast<UIDrawLinePanel*>(panels().m_UIDrawLinePanel.Get()); }
  // Sends the points one frame apart, so each is seen by the drawing code as a separate position:
  // three different points make a line of three. `points` must not be empty, and the two frames
  // after the release let the stroke be finished.
  void Stroke(std::vector<Vec2> points) {
    world().input().MouseDown(0, points.front());
    Run(1, kFrame);
    for (size_t i = 1; i < points.size(); ++i) {
      world().input().MoveMouse(points[i]);
      Run(1, kFrame);
    }
    world().input().MouseUp(0, points.back());
    Run(2, kFrame);
  }
  // One entry for each child of the zone in child order, true when it is active. Children that are
  // not lines count too, such as the sign of the first test.
  std::vector<bool> Lines() const {
    std::vector<bool> shown;
    for (int i = 0; i < zone_->transform().childCount(); ++i) shown.push_back(zone_->transform().GetChild(i)->gameObject()->activeSelf());
    return shown;
  }
  float UIScale() { return root_->transform().Find("Canvas/UI")->localScale().x; }
  DrawLineManager* drawing_ = nullptr;
  GameObject* zone_ = nullptr;
};

TEST_F(DrawingTest, ATapDrawsNothingAndUndoRemovesOnlyStrokesLastFirst) {
  GameObject::Create("Sign", &zone_->transform());
  // Press and release at the same place; the one child left afterwards is the sign.
  Stroke({{500, 1000}, {500, 1000}});
  EXPECT_EQ(Lines().size(), 1u) << "a tap without movement leaves no line";
  for (float y : {900.0f, 1000.0f, 1100.0f}) Stroke({{300, y}, {400, y}, {500, y}});
  // The sign and three strokes make four children.
  ASSERT_EQ(Lines(), (std::vector<bool>{true, true, true, true}));
  EXPECT_EQ(zone_->transform().GetChild(1)->gameObject()->GetComponent<LineRenderer>()->positionCount(), 3);
  // In spite of its name this button takes strokes away, the latest first.
  Tap(*Drawing().m_BtnRedo->gameObject());
  Tap(*Drawing().m_BtnRedo->gameObject());
  ASSERT_EQ(Lines(), (std::vector<bool>{true, true})) << "the last two strokes are gone";
  // The strokes lay at screen heights 900, 1000 and 1100. Comparing with the world position of
  // (300, 900) at the drawing depth tells that the remaining line is the first one.
  EXPECT_EQ(zone_->transform().GetChild(1)->gameObject()->GetComponent<LineRenderer>()->positions[0].y,
            drawing_->playerCamera->ScreenToWorldPoint(Vec3(300, 900, DrawLineManager::kDepth)).y) << "the first stays";
  // One stroke is left, so the first tap removes it and the other two find nothing of the user's
  // to undo.
  for (int undo = 0; undo < 3; ++undo) Tap(*Drawing().m_BtnRedo->gameObject());
  EXPECT_EQ(Lines(), (std::vector<bool>{true})) << "the zone's own part stays";
  EXPECT_EQ(zone_->transform().GetChild(0)->gameObject()->name(), "Sign");
}

TEST_F(DrawingTest, LeavingTheZoneClosesDrawingAndItsLinesComeBackOnTheNextVisit) {
  auto* zone = GameObject::Create("DrawZone")->AddComponent<DrawLineController>();
  zone->Init();
  zone->EnterPropArea();
  EXPECT_TRUE(panels().m_MainPanel->m_BtnDrawLine->gameObject()->activeSelf());
  // Entering makes the zone the parent of new lines; leaving clears it again, and that is why the
  // later stroke outside adds no child.
  EXPECT_EQ(drawing_->m_LineRoot.Get(), zone->gameObject());
  Stroke({{300, 900}, {400, 900}, {500, 900}});
  Stroke({{300, 1000}, {400, 1000}, {500, 1000}});
  Tap(*Drawing().m_BtnRedo->gameObject());
  // Two strokes less one undone leave one child, the number expected again after the exit and the
  // return.
  ASSERT_EQ(zone->transform().childCount(), 1);
  zone->ExitPropArea();
  EXPECT_FALSE(panels().m_MainPanel->m_BtnDrawLine->gameObject()->activeSelf());
  EXPECT_FALSE(Drawing().m_visible);
  EXPECT_FALSE(drawing_->m_LineRoot);
  EXPECT_FALSE(zone->gameObject()->activeSelf());
  Stroke({{300, 1000}, {400, 1000}, {500, 1000}});
  EXPECT_EQ(zone->transform().childCount(), 1) << "nothing is drawn outside a zone";
  zone->EnterPropArea();
  // Leaving switches the zone's object off, so the check asks for the whole hierarchy: both the
  // line and the zone above it must be active again.
  EXPECT_TRUE(zone->transform().GetChild(0)->gameObject()->activeInHierarchy());
  EXPECT_EQ(zone->transform().childCount(), 1) << "the undone stroke does not come back";
}

TEST_F(DrawingTest, OnAPhoneACancelledTouchEndsTheStroke) {
  // Makes the module take its strokes from touches instead of the mouse.
  world().application().SetPlatform(RuntimePlatform::Android);
  world().input().TouchDown(0, {300, 900});
  Run(1, kFrame);
  world().input().TouchMove(0, {400, 900});
  Run(1, kFrame);
  // Makes sure that a stroke is under way, otherwise the cancel below would prove nothing.
  ASSERT_TRUE(drawing_->line);
  world().input().CancelTouch(0);
  Run(2, kFrame);
  EXPECT_FALSE(drawing_->line);
  // The broken-off stroke may be removed or merely hidden; either way it must not stay on screen.
  EXPECT_TRUE(Lines().empty() || !zone_->transform().GetChild(0)->gameObject()->activeInHierarchy());
}

TEST_F(DrawingTest, AScreenshotThatCannotBeWrittenShowsNothingAndBringsTheUIBack) {
  std::string why;
  auto renderer = Renderer::Create({}, &why);
  if (!renderer) GTEST_SKIP() << why;
  renderer->Attach(world(), Renderer::ScreenUpdates::OnRead);
  // A plain file of that name makes it impossible to create the folder, so saving fails even for a
  // user whom file permissions do not stop.
  std::ofstream(world().application().streamingAssetsPath() + "/ScreenShot") << "a file where the folder goes";
  auto before = Drawing().pic->texture;
  Tap(*Drawing().m_BtnTakePhoto->gameObject());
  Run(5, kFrame);
  // The UI is scaled away for the picture, so a scale of 1 shows that it came back although saving
  // failed.
  EXPECT_EQ(UIScale(), 1);
  EXPECT_TRUE(Drawing().path_Save.empty());
  EXPECT_EQ(Drawing().pic->texture, before);
  EXPECT_EQ(Logged("UIDrawLinePanel: screenshot not saved").size(), 1u);
}

TEST_F(DrawingTest, TwoScreenshotsInOneSecondAreTwoPicturesAnnouncedToTheGallery) {
  std::string why;
  auto renderer = Renderer::Create({}, &why);
  if (!renderer) GTEST_SKIP() << why;
  renderer->Attach(world(), Renderer::ScreenUpdates::OnRead);
  // Stands in for the phone's side and keeps the gallery calls, so their arguments can be read
  // below.
  auto host = std::make_shared<test::RecordingHost>();
  SetHost(world(), host);
  world().application().SetPlatform(RuntimePlatform::Android);
  Drawing().StartScreenShoot();
  // Started again with no frame in between, so both pictures fall in the same moment and a file
  // name made from the time alone would be used twice.
  Drawing().StartScreenShoot();
  Run(4, kFrame);
  // On Android the pictures go below the persistent data path, while the desktop test above blocks
  // the folder below the streaming assets path.
  const std::string folder = world().application().persistentDataPath() + "/ScreenShot/";
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) files.push_back(entry.path().string());
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(UIScale(), 1);
  ASSERT_TRUE(Drawing().pic->texture);
  EXPECT_EQ(Drawing().pic->texture->width, 1080);
  ASSERT_EQ(host->javaCalls.size(), 2u);
  EXPECT_EQ(host->javaCalls[0].className, "com.example.scanfile.SaveImageActivity");
  EXPECT_EQ(host->javaCalls[0].method, "scanFile");
  EXPECT_EQ(host->javaCalls[0].args[1], "保存成功辣٩(๑>◡<๑)۶ ");
  // The first argument is the picture's path: the two must differ, and each must name a file that
  // exists when the gallery is told of it.
  EXPECT_NE(host->javaCalls[0].args[0], host->javaCalls[1].args[0]);
  for (const auto& call : host->javaCalls) EXPECT_TRUE(std::filesystem::exists(call.args[0])) << call.args[0];
}

}  // namespace
}  // namespace pel
