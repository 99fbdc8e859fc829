/*
 * Loads the built UI bundle and checks that its one layout, uimgr, has the objects, components,
 * active flags, child order and animation states that the panels' code relies on. The helper
 * functions list expected children by path, and one test walks the joined list through At and
 * Carries. Other tests cover what paths cannot show: positions among siblings, Show and Hide
 * timings, and pictures. They read the loaded asset itself; only the last test instantiates it and
 * lets the world run. Renaming, moving or reordering an object in the layout therefore needs the
 * matching change here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BuiltinResources.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/assets/UIAssetTest.h"

namespace pel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Paths start below the root object, so its own name, UIMgr, is left out. The closing slash lets a
// child's name be appended directly.
const std::string kPanels = "Canvas/UI/UIPanelMgr/";
const std::string kTips = "Canvas/UI/UITipsMgr/";

// A name in this list is held to two things: an Animator on the panel, and Show and Hide states of
// the expected length. A panel not named in kActivePanels must also start inactive.
const std::vector<std::string> kPanelNames = {
    "ActivityPanel",     "RedPackageGamePanel", "PuzzleGamePanel", "KnifeGamePanel",   "MainPanel",
    "UIStorePanel",      "UIARContentPanel",    "UITicketPanel",   "UIAdvertisePanel", "LoadSliderPanel",
    "UITeachPanel",      "UITakePhotoPanel",    "UIRedPackagePanel", "UIDrawLinePanel"};
// All of these start inactive, and each must carry an Animator.
const std::vector<std::string> kTipsNames = {
    "UIScanTips",          "UIFlightTips",     "UIGainCouponTips", "UINoCouponTips",
    "UIHandScanVideoTips", "UIDaoShiTextureTips", "UIFirstEnterTips", "UISignalTips",
    "UILocatedSucceedTips", "UIPortraitTips",  "UIToastTips",      "UIARCountTips"};
/// The panels whose show never activates their own object, so they stay active from the start.
const std::vector<std::string> kActivePanels = {"MainPanel", "ActivityPanel", "RedPackageGamePanel", "PuzzleGamePanel",
                                                "KnifeGamePanel"};
// These three share one layout of info, content and end panels, so GamePanelChildren lists it once
// and repeats it for each name.
const std::vector<std::string> kGamePanels = {"RedPackageGamePanel", "PuzzleGamePanel", "KnifeGamePanel"};

// The one component a path is checked for. Object asks for nothing beyond the object being there.
enum class Part { Object, Button, Text, Image, RawImage, Slider, Toggle, InputField, ScrollRect, Canvas, EventSystem, Animator };

// A new Part needs its own case here; without one it falls through to false and is reported as a
// lacking component.
bool Carries(const GameObject& o, Part part) {
  switch (part) {
    case Part::Object: return true;
    case Part::Button: return o.GetComponent<Button>() != nullptr;
    case Part::Text: return o.GetComponent<Text>() != nullptr;
    case Part::Image: return o.GetComponent<Image>() != nullptr;
    case Part::RawImage: return o.GetComponent<RawImage>() != nullptr;
    case Part::Slider: return o.GetComponent<Slider>() != nullptr;
    case Part::Toggle: return o.GetComponent<Toggle>() != nullptr;
    case Part::InputField: return o.GetComponent<InputField>() != nullptr;
    case Part::ScrollRect: return o.GetComponent<ScrollRect>() != nullptr;
    case Part::Canvas: return o.GetComponent<Canvas>() != nullptr;
    case Part::EventSystem: return o.GetComponent<EventSystem>() != nullptr;
    case Part::Animator: return o.GetComponent<Animator>() != nullptr;
  }
  return false;
}

// Shares its name with a gmock matcher, which this file leaves out of its using lines.
bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The flag is the object's own, not whether it shows on screen. UIToastTips starts inactive while
// its ContentText is expected active, so switching the tip on is enough to bring up its text.
struct Child {
  std::string path;
  Part part;
  bool active = true;
};

// Adds the tips themselves as well as their children, unlike the panel lists, whose panels are
// added by the test. UIDaoShiTextureTips and UIFirstEnterTips have no ContentText, and four tips
// have an exit button.
std::vector<Child> TipsChildren() {
  std::vector<Child> c = {{kTips + "BG", Part::Image, false}};
  for (const auto& name : kTipsNames) c.push_back({kTips + name, Part::Animator, false});
  for (const char* tips : {"UIScanTips", "UIFlightTips", "UIGainCouponTips", "UINoCouponTips", "UIHandScanVideoTips",
                           "UISignalTips", "UILocatedSucceedTips", "UIPortraitTips", "UIToastTips", "UIARCountTips"}) {
    c.push_back({kTips + tips + "/ContentText", Part::Text});
  }
  for (const char* tips : {"UIFlightTips", "UIGainCouponTips", "UINoCouponTips", "UIDaoShiTextureTips"}) {
    c.push_back({kTips + tips + "/BtnExit", Part::Button});
  }
  c.push_back({kTips + "UIGainCouponTips/BtnEnter", Part::Button});
  c.push_back({kTips + "UIDaoShiTextureTips/RawImage", Part::RawImage});
  return c;
}

std::vector<Child> MainAndMediaPanelChildren() {
  const std::string main = kPanels + "MainPanel/";
  std::vector<Child> c = {{main + "TopBar/SignalImage", Part::Image}, {main + "TopBar/BtnBack", Part::Button},
                          {main + "RightBarMask", Part::Image, false}};
  // Four buttons start shown and three hidden. Together they are the seven children that the
  // position test counts on the right bar.
  for (const char* b : {"BtnVideo", "BtnFlight", "BtnARContent", "BtnTeach"}) c.push_back({main + "RightBar/" + b, Part::Button});
  for (const char* b : {"BtnMiniGame", "BtnDrawLine", "BtnRedPackage"}) c.push_back({main + "RightBar/" + b, Part::Button, false});
  const std::string load = kPanels + "LoadSliderPanel/";
  c.insert(c.end(), {{load + "Video", Part::RawImage}, {load + "Slider", Part::Slider, false},
                     {kPanels + "UIAdvertisePanel/BG", Part::RawImage}, {kPanels + "UIAdvertisePanel/BtnBack", Part::Button},
                     {kPanels + "UITeachPanel/Teach/BtnClose1", Part::Button},
                     {kPanels + "UITeachPanel/Teach/BtnClose2", Part::Button}});
  return c;
}

// StopNavigationButton sits beside Panel and not inside it, so hiding Panel leaves the button as
// it is. It starts inactive.
std::vector<Child> ContentAndStorePanelChildren() {
  const std::string list = kPanels + "UIARContentPanel/Panel/";
  std::vector<Child> c = {{list + "Scroller", Part::ScrollRect},        {list + "Scroller/CellView", Part::Object, false},
                          {list + "InputField", Part::InputField},      {list + "InputField/BtnSearch", Part::Button},
                          {list + "ToggleGroup/ToggleAll", Part::Toggle}, {list + "ToggleGroup/ToggleTarget", Part::Toggle},
                          {list + "ToggleGroup/ToggleARObj", Part::Toggle}, {list + "BtnBack", Part::Button},
                          {kPanels + "UIARContentPanel/StopNavigationButton", Part::Button, false}};
  const std::string store = kPanels + "UIStorePanel/";
  const std::string card = store + "ShopH5Panel/Content/";
  c.insert(c.end(), {{store + "ShopH5Panel", Part::Image}, {card + "IconMask/Icon", Part::RawImage},
                     {card + "Name", Part::Text}, {card + "Type", Part::Text}, {card + "Time", Part::Text},
                     {card + "DiscountIcon", Part::RawImage}, {card + "DiscountText", Part::Text},
                     {card + "Desc/Scroll View", Part::ScrollRect},
                     {card + "Desc/Scroll View/Viewport/Content/DescText", Part::Text}, {card + "BtnShow", Part::Button},
                     {store + "BtnComment", Part::Button, false}, {store + "WordGenerator", Part::Object, false},
                     {store + "RedPackage", Part::Button, false}, {store + "RedPackagePanel", Part::Image, false},
                     {store + "RedPackagePanel/DescText", Part::Text}, {store + "RedPackagePanel/BtnBack", Part::Button}});
  // NameText hangs directly under BG, while the other three texts are one level deeper, under
  // Content.
  const std::string ticket = kPanels + "UITicketPanel/BG/";
  for (const char* t : {"NameText", "Content/PriceText", "Content/DescText", "Content/UseTimeText"}) c.push_back({ticket + t, Part::Text});
  for (const char* b : {"BtnGet", "BtnBack"}) c.push_back({ticket + b, Part::Button});
  return c;
}

// RedPackage2 is inactive and so are its text and its button. Activating the packet alone does not
// bring them up; each has to be switched on itself.
std::vector<Child> PhotoAndPacketPanelChildren() {
  const std::string photo = kPanels + "UITakePhotoPanel/";
  const std::string draw = kPanels + "UIDrawLinePanel/";
  const std::string packet = kPanels + "UIRedPackagePanel/";
  return {{photo + "Photo", Part::RawImage},           {photo + "BtnSave", Part::Button},
          {photo + "BtnClose", Part::Button},          {draw + "Picture", Part::RawImage},
          {draw + "BtnRedo", Part::Button},            {draw + "BtnTakePhoto", Part::Button},
          {draw + "BtnExit", Part::Button},            {packet + "RedPackage1", Part::Button},
          {packet + "RedPackage2", Part::Image, false}, {packet + "RedPackage2/RedPackageText", Part::Text, false},
          {packet + "RedPackage2/BtnUse", Part::Button, false}, {packet + "BtnExit", Part::Button}};
}

// ActivityPanel is active from the start, but its ActivityContent is not, so nothing below that
// content shows until it is switched on.
std::vector<Child> GamePanelChildren() {
  const std::string activity = kPanels + "ActivityPanel/ActivityContent/";
  std::vector<Child> c = {{kPanels + "ActivityPanel/ActivityContent", Part::Image, false},
                          {activity + "Card/BtnCompound", Part::Button}, {activity + "Card/RedPackageText", Part::Text},
                          {activity + "BtnClose", Part::Button}};
  for (int i = 0; i < 3; ++i) c.push_back({activity + "Card/BtnShopList/BtnShop" + std::to_string(i), Part::Button});
  // Adds twelve entries for each game, 36 in all. Info, content and both end panels start inactive
  // under an active game panel, so the game decides which one shows. BtnRePlay and BtnClose2 exist
  // under both end panels, which is why a bare name would not do.
  for (const auto& game : kGamePanels) {
    const std::string g = kPanels + game + "/";
    c.insert(c.end(), {{g + "GameInfoPanel", Part::Image, false}, {g + "GameInfoPanel/Card/BtnBegin", Part::Button},
                       {g + "GameInfoPanel/BtnClose1", Part::Button}, {g + "GameContent", Part::Object, false},
                       {g + "SuccessEndPanel", Part::Image, false}, {g + "SuccessEndPanel/Card/ResultText", Part::Text},
                       {g + "SuccessEndPanel/Card/BtnRePlay", Part::Button},
                       {g + "SuccessEndPanel/Card/BtnNextLevel", Part::Button},
                       {g + "SuccessEndPanel/BtnClose2", Part::Button}, {g + "FailedEndPanel", Part::Image, false},
                       {g + "FailedEndPanel/Card/BtnRePlay", Part::Button}, {g + "FailedEndPanel/BtnClose2", Part::Button}});
  }
  // The generator and the prefab inside it are both inactive, while RedPackageRoot is active.
  // Something parented to the root can therefore show as soon as GameContent does.
  const std::string rain = kPanels + "RedPackageGamePanel/GameContent/";
  c.insert(c.end(), {{rain + "TimeText", Part::Text, false}, {rain + "TimeSlider", Part::Slider, false},
                     {rain + "RedPackageGenerator", Part::Object, false},
                     {rain + "RedPackageGenerator/RedPackagePrefab", Part::Image, false},
                     {rain + "RedPackageRoot", Part::Object}, {rain + "MiniGamePlayer", Part::Image, false},
                     {rain + "MiniGamePlayer/FingerImage", Part::Image, false},
                     {rain + "MiniGamePlayer/Fx_Text", Part::Text, false}});
  const std::string knife = kPanels + "KnifeGamePanel/GameContent/";
  c.insert(c.end(), {{knife + "Circle", Part::Image}, {knife + "KnifeCount", Part::Text}, {knife + "KnifeRoot", Part::Object},
                     {knife + "KnifePrefab", Part::Image, false}, {knife + "BtnLaunch", Part::Button}});
  // Item0 to Item8 each carry a Canvas of their own below the root one.
  for (int i = 0; i < 9; ++i) c.push_back({kPanels + "PuzzleGamePanel/GameContent/Item" + std::to_string(i), Part::Canvas});
  return c;
}

// Loads the bundle afresh for each test and keeps both the bundle and its root until the test
// ends, so the raw pointers from At and ChildOf stay valid throughout.
class UIBundleTest : public test::UIAssetTest {
 protected:
  void SetUp() override {
    // Must come before the load: it registers the layout builder and starts collecting log lines,
    // so warnings raised while the layout is built are caught.
    test::UIAssetTest::SetUp();
    bundle_ = AssetBundle::LoadFromFile(PELORIN_UI_BUNDLE);
    // A fatal failure in SetUp keeps the test body from running, so the tests can use root_
    // without checking it.
    ASSERT_TRUE(bundle_) << PELORIN_UI_BUNDLE;
    root_ = bundle_->LoadAsset("uimgr");
    ASSERT_TRUE(root_);
  }

  // Returns null for a missing path, which lets a caller report the path by name. Inactive objects
  // are found too; most of the expected children depend on that.
  GameObject* At(const std::string& path) const {
    Transform* t = root_->transform().Find(path);
    return t ? t->gameObject() : nullptr;
  }
  // Finds a child by its place among its siblings, counted from 0. A missing parent gives null,
  // just as a missing child does.
  GameObject* ChildOf(const std::string& path, int index) const {
    GameObject* parent = At(path);
    Transform* child = parent ? parent->transform().GetChild(index) : nullptr;
    return child ? child->gameObject() : nullptr;
  }

  std::shared_ptr<AssetBundle> bundle_;
  std::shared_ptr<GameObject> root_;
};

TEST_F(UIBundleTest, TheBundleHoldsTheUIRootWhosePicturesAreAllFound) {
  ASSERT_EQ(bundle_->manifest().assets.size(), 1u);
  EXPECT_EQ(bundle_->manifest().assets[0].name, "uimgr");
  EXPECT_EQ(bundle_->manifest().assets[0].kind, kAssetLayout);
  EXPECT_EQ(root_->name(), "UIMgr");
  // The listener was running during the load, so an empty list covers the whole layout. The three
  // comparisons below sample single pictures: two reached through an Image's sprite, one held
  // directly by a RawImage.
  EXPECT_THAT(warnings_, IsEmpty()) << "every picture the layout names resolves";
  EXPECT_THAT(errors_, IsEmpty());
  EXPECT_EQ(At(kPanels + "MainPanel/TopBar/SignalImage")->GetComponent<Image>()->sprite->texture,
            BuiltinTexture("Textures/Signal0"));
  EXPECT_EQ(At(kPanels + "UIStorePanel/BtnComment")->GetComponent<Image>()->sprite->texture,
            BuiltinTexture("Textures/Comment0"));
  EXPECT_EQ(At(kTips + "UIDaoShiTextureTips/RawImage")->GetComponent<RawImage>()->texture,
            BuiltinTexture("Textures/DefaultTex"));
  auto* canvas = At("Canvas")->GetComponent<Canvas>();
  ASSERT_TRUE(canvas);
  EXPECT_EQ(canvas->scaleMode, CanvasScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(canvas->referenceResolution, Vec2(1080, 2340));
}

TEST_F(UIBundleTest, EveryNamedChildIsWhereItsPanelLooksForIt) {
  std::vector<Child> expected = {{"EventSystem", Part::EventSystem}, {"Canvas/UI", Part::Object}};
  // The third value is the expected active flag: true for the five names in kActivePanels, false
  // for the other nine panels.
  for (const auto& name : kPanelNames) expected.push_back({kPanels + name, Part::Animator, Contains(kActivePanels, name)});
  for (auto part : {TipsChildren(), MainAndMediaPanelChildren(), ContentAndStorePanelChildren(),
                    PhotoAndPacketPanelChildren(), GamePanelChildren()}) {
    expected.insert(expected.end(), part.begin(), part.end());
  }
  for (const auto& child : expected) {
    GameObject* found = At(child.path);
    if (!found) {
      // Reports and moves on, so one run names every missing path instead of stopping at the
      // first.
      ADD_FAILURE() << child.path << " is missing";
      continue;
    }
    EXPECT_TRUE(Carries(*found, child.part)) << child.path << " lacks its component";
    // Compares the object's own flag, since most children here sit below an inactive parent.
    EXPECT_EQ(found->activeSelf(), child.active) << child.path;
  }
  const std::string rain = kPanels + "RedPackageGamePanel/GameContent/";
  const std::string knife = kPanels + "KnifeGamePanel/GameContent/";
  // Tags are compared as exact text, letter case included.
  EXPECT_EQ(At(rain + "RedPackageGenerator/RedPackagePrefab")->tag(), "RedPackage");
  EXPECT_EQ(At(knife + "Circle")->tag(), "Circle");
  EXPECT_EQ(At(knife + "KnifePrefab")->tag(), "Knife");
}

// Sibling order is part of the contract here: a new object placed ahead of one of these children
// shifts the indices and breaks a lookup, even though every path still resolves.
TEST_F(UIBundleTest, ChildrenFoundByPositionAreInPlace) {
  const std::string main = kPanels + "MainPanel";
  ASSERT_TRUE(ChildOf(main, 0) && ChildOf(main, 1) && ChildOf(main, 2));
  Transform& topBar = ChildOf(main, 0)->transform();
  Transform& rightBar = ChildOf(main, 1)->transform();
  ASSERT_TRUE(topBar.Find("BtnBack") && topBar.Find("SignalImage")) << "the top bar holds the back button and the signal";
  ASSERT_TRUE(rightBar.Find("BtnARContent")) << "the right bar holds the AR content button";
  EXPECT_EQ(topBar.Find("BtnBack")->parent(), &topBar) << "the back button's parent is the bar that moves";
  EXPECT_EQ(rightBar.Find("BtnARContent")->parent(), &rightBar) << "the AR content button's parent is the bar that moves";
  // If one bar were inside the other, moving the outer one would carry the inner one along, and
  // its own move would then be added on top.
  EXPECT_FALSE(topBar.IsChildOf(rightBar) || rightBar.IsChildOf(topBar)) << "moving both bars must not move either twice";
  // Counts the hidden buttons as well: four shown and three inactive.
  EXPECT_EQ(rightBar.childCount(), 7);
  EXPECT_EQ(ChildOf(main, 2)->name(), "RightBarMask");

  ASSERT_TRUE(ChildOf(kPanels + "LoadSliderPanel", 1));
  EXPECT_TRUE(ChildOf(kPanels + "LoadSliderPanel", 0)->GetComponent<RawImage>()) << "the video shows here";
  auto* slider = ChildOf(kPanels + "LoadSliderPanel", 1)->GetComponent<Slider>();
  ASSERT_TRUE(slider);
  EXPECT_EQ(slider->minValue(), 0);
  EXPECT_EQ(slider->maxValue(), 1);
  EXPECT_EQ(slider->value(), 0);
  EXPECT_FALSE(slider->interactable) << "the user does not drag the loading bar";

  // Looks from the panel's first child, so the close buttons must lie directly below that child
  // and not below the panel.
  for (const char* close : {"BtnClose1", "BtnClose2"}) {
    ASSERT_TRUE(ChildOf(kPanels + "UITeachPanel", 0)->transform().Find(close)) << close;
  }
  EXPECT_TRUE(ChildOf(kTips + "UIToastTips", 0)->GetComponent<Text>());
  EXPECT_TRUE(ChildOf(kTips + "UIFirstEnterTips", 0)->GetComponent<Button>());
  // The first match is what counts, so a Button placed ahead of BtnBack, or a RawImage ahead of
  // Photo, would be picked instead. Both panels are inactive in the asset, so the search has to
  // take in inactive objects.
  EXPECT_EQ(At(kPanels + "UIAdvertisePanel")->GetComponentInChildren<Button>(true)->gameObject()->name(), "BtnBack");
  EXPECT_EQ(At(kPanels + "UITakePhotoPanel")->GetComponentInChildren<RawImage>(true)->gameObject()->name(), "Photo");

  GameObject* closedPacket = ChildOf(kPanels + "UIRedPackagePanel", 0);
  // This child needs an Animator of its own, apart from the panel's, because Show and Open are
  // played on the packet itself.
  ASSERT_TRUE(closedPacket->GetComponent<Button>() && closedPacket->GetComponent<Animator>());
  EXPECT_TRUE(closedPacket->GetComponent<Animator>()->HasState("Show"));
  EXPECT_TRUE(closedPacket->GetComponent<Animator>()->HasState("Open"));
  EXPECT_TRUE(ChildOf(kPanels + "UIRedPackagePanel/RedPackage2", 0)->GetComponent<Text>()) << "the opened packet's text";

  const std::string stop = kPanels + "UIARContentPanel/StopNavigationButton";
  // Both texts are found by index, so their order matters: swapping them would put the name where
  // the distance belongs. Child 0 is left unchecked.
  EXPECT_TRUE(ChildOf(stop, 1)->GetComponent<Text>()) << "the destination name";
  EXPECT_TRUE(ChildOf(stop, 2)->GetComponent<Text>()) << "the distance";
  for (const char* toggle : {"ToggleAll", "ToggleTarget", "ToggleARObj"}) {
    // The check mark is two levels down: the first child of the toggle's first child.
    GameObject* background = ChildOf(kPanels + "UIARContentPanel/Panel/ToggleGroup/" + toggle, 0);
    ASSERT_TRUE(background && background->transform().GetChild(0)) << toggle;
    EXPECT_TRUE(background->transform().GetChild(0)->gameObject()->GetComponent<Image>()) << toggle << "'s check mark";
  }
  for (const char* shop : {"BtnShop0", "BtnShop1", "BtnShop2"}) {
    // The mark is the second child, so whatever is child 0 of the shop button has to stay ahead of
    // it.
    GameObject* mark = ChildOf(kPanels + "ActivityPanel/ActivityContent/Card/BtnShopList/" + shop, 1);
    EXPECT_TRUE(mark && mark->GetComponent<Image>()) << shop << "'s open-game mark";
  }
}

// A panel's code waits a set time for its animation. A clip longer than that would be cut short,
// and a shorter one would leave a pause, so the lengths are compared exactly as far as floats
// allow.
TEST_F(UIBundleTest, PanelsAndTipsPlayShowAndHideForAsLongAsTheirCodeWaits) {
  struct Timing {
    std::string path;
    float length;
    // What happens to the object when Hide has played: DeactivateObject switches it off, None
    // leaves it active.
    ClipEndAction hideEnd;
  };
  std::vector<Timing> timings;
  for (const auto& name : kPanelNames) {
    // UIARContentPanel takes 0.5 in both directions; the other panels and all tips take 0.3.
    timings.push_back({kPanels + name, name == "UIARContentPanel" ? 0.5f : 0.3f,
                       // The main panel hides where a game opens; nothing else switches it off.
                       name == "UITakePhotoPanel" || name == "MainPanel" ? ClipEndAction::DeactivateObject : ClipEndAction::None});
  }
  // The tips whose hide is the animated one leave the screen when it ends.
  const std::set<std::string> animatedHide = {"UIFlightTips", "UIGainCouponTips", "UINoCouponTips"};
  for (const auto& name : kTipsNames) {
    timings.push_back({kTips + name, 0.3f, animatedHide.count(name) ? ClipEndAction::DeactivateObject : ClipEndAction::None});
  }
  for (const auto& t : timings) {
    auto* animator = At(t.path)->GetComponent<Animator>();
    ASSERT_TRUE(animator) << t.path;
    std::vector<std::string> names;
    for (const auto& s : animator->states) names.push_back(s.name);
    // Stops before the first two states are read by index. More may follow them, as ShowPic does
    // on UIDrawLinePanel, but Show and Hide must come first and in that order.
    ASSERT_GE(animator->states.size(), 2u) << t.path;
    EXPECT_THAT(std::vector<std::string>(names.begin(), names.begin() + 2), ElementsAre("Show", "Hide")) << t.path;
    EXPECT_FLOAT_EQ(animator->states[0].length, t.length) << t.path;
    EXPECT_FLOAT_EQ(animator->states[1].length, t.length) << t.path;
    // Show must not end by switching the object off, or it would vanish as soon as it had
    // appeared.
    EXPECT_EQ(animator->states[0].endAction, ClipEndAction::None) << t.path;
    EXPECT_EQ(animator->states[1].endAction, t.hideEnd) << t.path;
    // With no default state nothing plays by itself when the object becomes active, so Show runs
    // only when code asks for it.
    EXPECT_TRUE(animator->defaultState.empty()) << t.path << " stays still until shown";
  }
  EXPECT_TRUE(At(kPanels + "UIDrawLinePanel")->GetComponent<Animator>()->HasState("ShowPic"));
}

TEST_F(UIBundleTest, TheInstantiatedRootRunsWithItsOwnEventSystemAndRootCanvas) {
  // The other tests look at the asset without running it. This one makes a copy and lets the world
  // run, so components start up and the event system can become current.
  GameObject* ui = GameObject::Instantiate(*root_);
  Run(5);
  // The current event system must be the one inside the copy, not one belonging to the asset.
  EXPECT_EQ(EventSystem::current(), ui->transform().Find("EventSystem")->gameObject()->GetComponent<EventSystem>());
  EXPECT_TRUE(ui->transform().Find("Canvas")->gameObject()->GetComponent<Canvas>()->isRootCanvas());
  EXPECT_FALSE(ui->transform().Find(kTips + "UIToastTips")->gameObject()->activeInHierarchy());
  // activeInHierarchy needs every parent to be active too, so this also shows that Canvas, UI and
  // UIPanelMgr are switched on. The toast tip fails the same test through its own flag.
  EXPECT_TRUE(ui->transform().Find(kPanels + "MainPanel")->gameObject()->activeInHierarchy());
  EXPECT_THAT(errors_, IsEmpty());
}

}  // namespace
}  // namespace pel
