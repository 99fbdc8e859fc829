#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/GameMgr.h"
#include "core/PelorinSettings.h"
#include "engine/assets/AssetBundle.h"
#include "engine/render/LineRenderer.h"
#include "engine/ui/UILayoutAssets.h"
#include "minigames/ActivityMgr.h"
#include "props/StoreController.h"
#include "props/TicketController.h"
#include "tests/props/CouponPropsFixture.h"
#include "ui/DrawLineManager.h"
#include "ui/StoreMgr.h"
#include "ui/UIButtonComment.h"
#include "ui/UIDrawLinePanel.h"
#include "ui/UIGainCouponTips.h"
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
  void BeforeInit() override {
    RegisterUILayoutAssets();
    auto bundle = AssetBundle::LoadFromFile(PELORIN_UI_BUNDLE);
    ASSERT_TRUE(bundle);
    std::shared_ptr<GameObject> authored = bundle->LoadAsset("uimgr");
    bundle->Unload(false);
    Transform& registry = *root_->transform().Find("Canvas/UI/UIPanelMgr");
    for (const char* name : {"UIStorePanel", "UITicketPanel", "UIRedPackagePanel", "UIDrawLinePanel"}) {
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
    stores_ = GameObject::Create("StoreMgr")->AddComponent<StoreMgr>();
  }
  void SetUp() override {
    test::CouponPropsTest::SetUp();
    // The store calls wait for a fresh header from the host, except in desktop test mode.
    saved_ = PelorinSettings::Current();
    PelorinSettings settings = saved_;
    settings.debugServerUrl = backend_->base();
    PelorinSettings::Set(settings);
    game_->runAtWindow = true;
  }
  void TearDown() override {
    PelorinSettings::Set(saved_);
    for (const char* name : {"UITicketPanel", "UIRedPackagePanel"}) UIPanelMgr::RegisterPanel(name, {});
    TicketController::openTicketPanel = nullptr;
    test::CouponPropsTest::TearDown();
  }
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
  bool CardShows(const std::string& name) {
    return Card().m_isShow && !Card().m_isMove && Card().m_storeName && Card().m_storeName->text == name;
  }
  /// A tapped ticket of the stand of scene 203 for `coupon`, as the stand hands it over.
  void TapTicket(int couponId, const std::string& name) {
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
  EXPECT_NEAR(Card().m_rect->sizeDelta.y, 0, 0.05f);
  EXPECT_FALSE(Store().m_BtnComment->gameObject()->activeSelf());
}

TEST_F(PanelModuleTest, TwoFindsBeforeTheAnswerQueryTwiceAndKeepTheFirstRecord) {
  StoreController& coffee = Shop(301);
  stores_->FoundStore(coffee);
  stores_->FoundStore(coffee);
  RunUntil([&] { return stores_->storeInfoDic.count(301) > 0; });
  stores_->storeInfoDic.at(301).storeName = "first";
  RunRealTime(0.5);
  EXPECT_EQ(stores_->storeInfoDic.at(301).storeName, "first");
}

TEST_F(PanelModuleTest, AShopWithoutItsBehaviourOrRecordShowsNothing) {
  stores_->FoundStore(*GameObject::Create("BareShop"));
  stores_->FoundStore(Shop(999));
  RunRealTime(0.5);
  EXPECT_FALSE(Card().m_isShow);
  EXPECT_THAT(Logged("StoreMgr: "), ElementsAre("StoreMgr: the shop BareShop has no StoreController",
                                                "StoreMgr: no usable record for store 999"));
}

TEST_F(PanelModuleTest, TheCommentsButtonStartsAndStopsTheFlyingComments) {
  stores_->FoundStore(Shop(301));
  RunUntil([&] { return CardShows("航站楼咖啡"); });
  GameObject& words = *Store().wordGenerator->gameObject();
  Tap(*Store().m_BtnComment->gameObject());
  EXPECT_TRUE(words.activeSelf());
  EXPECT_EQ(Store().m_BtnComment->m_img->sprite, game_->commentSprites[1]);
  RunFor(30);
  EXPECT_LT(words.transform().childCount(), 30) << "comments past the left edge are reused";
  Tap(*Store().m_BtnComment->gameObject());
  EXPECT_FALSE(words.activeSelf());
  EXPECT_EQ(Store().m_BtnComment->m_img->sprite, game_->commentSprites[0]);
}

TEST_F(PanelModuleTest, TheTicketClaimsOnceAndShowsTheCutName) {
  TapTicket(1004, "一二三四五六七八九十一二三四五六七八九十");
  ASSERT_TRUE(Ticket().m_visible);
  Tap(*Ticket().m_btnGet->gameObject());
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
  TapTicket(1003, "贵宾休息室体验券");
  Tap(*Ticket().m_btnGet->gameObject());
  RunUntil([&] { return !shown_.empty(); });
  ASSERT_EQ(shown_.size(), 1u);
  EXPECT_FALSE(shown_[0].granted);
  EXPECT_EQ(tips().m_UINoCouponTips->m_ContentText->text, "已领完");
  EXPECT_THAT(Logged("领券失败："), ElementsAre("领券失败：1003"));

  TapTicket(1004, "餐饮满100减20");
  ASSERT_TRUE(tips().m_UINoCouponTips->gameObject()->activeSelf());
  Ticket().OnBtnGetClick();
  RunRealTime(0.5);
  EXPECT_EQ(shown_.size(), 1u);
  EXPECT_EQ(Ledger(1004)->gotQuantity, 0);
}

TEST_F(PanelModuleTest, TheRedPacketShowsTheLastResultAndRetiresTheActivity) {
  game_->couponDic.erase(1001);
  Packet().Show(202, {1001, 1003});
  RunFor(0.4);
  Tap(*Packet().m_btnPackage->gameObject());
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

}  // namespace
}  // namespace pel
