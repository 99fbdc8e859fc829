/*
 * Builds a UI tree in code and starts the UI manager on it, so tests can drive the UI without
 * loading an asset. Small helpers place one rectangle each; the panel and tips builders combine
 * them, and BuildUIRoot hangs both groups under one canvas. SetUp builds the tree and attaches
 * UIMgr before Init, because Init fills the panel and tips managers that the tests reach through
 * the fixture. The remaining methods advance the world in fixed frames, send touches, finish the
 * loading bar and look objects up by path.
 */
#include "tests/ui/UIRootFixture.h"

#include <cmath>
#include <cstdlib>

#include "engine/anim/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "ui/UILoadSliderPanel.h"

namespace pel::test {
namespace {

/// A rectangle at `r`, in its parent's units from the parent's bottom left.
GameObject* Node(const std::string& name, GameObject& parent, Rect r) {
  // Both anchors and the pivot sit on the bottom left corner, so anchoredPosition is the offset
  // between the two bottom left corners and sizeDelta is the full size.
  GameObject* go = GameObject::Create(name, &parent.transform());
  auto* rect = go->AddComponent<RectTransform>();
  rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
  rect->anchoredPosition = r.min();
  rect->sizeDelta = r.size();
  return go;
}

/// A rectangle covering its parent.
GameObject* Stretch(const std::string& name, GameObject& parent) {
  // With the anchors on opposite corners of the parent, sizeDelta is the difference from the
  // parent's size; zero makes the two equal.
  GameObject* go = GameObject::Create(name, &parent.transform());
  auto* rect = go->AddComponent<RectTransform>();
  rect->anchorMin = {0, 0};
  rect->anchorMax = {1, 1};
  rect->sizeDelta = {0, 0};
  return go;
}

/// A rectangle of `size` whose centre sits at its parent's centre.
GameObject* Centred(const std::string& name, GameObject& parent, Vec2 size) {
  // Anchors and pivot are left at the component's defaults, and the centring rests on those.
  GameObject* go = GameObject::Create(name, &parent.transform());
  go->AddComponent<RectTransform>()->sizeDelta = size;
  return go;
}

// Returns its argument so that a call can wrap the one that creates the object.
GameObject* MakeButton(GameObject* go) {
  go->AddComponent<Image>();
  go->AddComponent<Button>();
  return go;
}

// The lengths matter to the tests' timing: a tips that animates its hide stays active 0.3 s
// longer.
void AddShowHide(GameObject& go) {
  auto* animator = go.AddComponent<Animator>();
  animator->states = {{"Show", 0.3f}, {"Hide", 0.3f}};
}

void AddText(const std::string& name, GameObject& parent, Rect r) { Node(name, parent, r)->AddComponent<Text>(); }

// Starts inactive. The main panel has to start active, so it repeats the first two steps itself
// instead of calling this.
GameObject* Panel(const std::string& name, GameObject& registry) {
  GameObject* panel = Stretch(name, registry);
  AddShowHide(*panel);
  panel->SetActive(false);
  return panel;
}

void BuildMainPanel(GameObject& registry) {
  GameObject* main = Stretch("MainPanel", registry);
  AddShowHide(*main);
  GameObject* top = Stretch("TopBar", *main);
  auto* topRect = top->GetComponent<RectTransform>();
  // Turns the stretched rectangle into a bar along the top edge: the width still follows the
  // parent, while the height is now 200, hanging down from the top pivot. On a 2340 high screen it
  // covers y 2140 to 2340.
  topRect->anchorMin = {0, 1};
  topRect->pivot = {0.5f, 1};
  topRect->sizeDelta = {0, 200};
  Node("SignalImage", *top, {900, 40, 120, 120})->AddComponent<Image>();
  MakeButton(Node("BtnBack", *top, {20, 40, 120, 120}));
  GameObject* right = Node("RightBar", *main, {880, 300, 200, 1400});
  const char* buttons[] = {"BtnVideo", "BtnFlight",   "BtnMiniGame",  "BtnARContent",
                           "BtnTeach", "BtnDrawLine", "BtnRedPackage"};
  // A step of 190 leaves 30 between the 160 high buttons. The last one starts at 20 + 190 * 6 =
  // 1160 and ends at 1320, inside the bar's 1400. The bound 7 has to match the name list.
  for (int i = 0; i < 7; ++i)
    MakeButton(Node(buttons[i], *right, {20, 20.0f + 190.0f * static_cast<float>(i), 160, 160}));
  // Covers exactly the rectangle of RightBar, but as its sibling, so either can be switched
  // without the other.
  GameObject* mask = Node("RightBarMask", *main, {880, 300, 200, 1400});
  mask->AddComponent<Image>();
  mask->SetActive(false);
}

void BuildLoadSliderPanel(GameObject& registry) {
  GameObject* panel = Panel("LoadSliderPanel", registry);
  Stretch("Video", *panel)->AddComponent<RawImage>();
  // The bar has its own inactive flag, so activating the panel does not by itself show it.
  GameObject* bar = Node("Slider", *panel, {100, 200, 880, 40});
  bar->AddComponent<Slider>();
  bar->SetActive(false);
}

void BuildAdvertisePanel(GameObject& registry) {
  GameObject* panel = Panel("UIAdvertisePanel", registry);
  Centred("BG", *panel, {100, 100})->AddComponent<RawImage>();
  MakeButton(Centred("BtnBack", *panel, {200, 100}));
}

void BuildTeachPanel(GameObject& registry) {
  GameObject* panel = Panel("UITeachPanel", registry);
  GameObject* pages = Stretch("Pages", *panel);
  MakeButton(Node("BtnClose1", *pages, {100, 100, 200, 100}));
  MakeButton(Node("BtnClose2", *pages, {780, 100, 200, 100}));
}

// The calls run in the order the children are created: 4 plain panels, the main panel, 3 plain, 3
// with content of their own and 3 plain, 14 in all.
void BuildPanels(GameObject& ui) {
  GameObject* registry = Stretch("UIPanelMgr", ui);
  for (const char* name : {"ActivityPanel", "RedPackageGamePanel", "PuzzleGamePanel", "KnifeGamePanel"})
    Panel(name, *registry);
  BuildMainPanel(*registry);
  for (const char* name : {"UIStorePanel", "UIARContentPanel", "UITicketPanel"}) Panel(name, *registry);
  BuildAdvertisePanel(*registry);
  BuildLoadSliderPanel(*registry);
  BuildTeachPanel(*registry);
  for (const char* name : {"UITakePhotoPanel", "UIRedPackagePanel", "UIDrawLinePanel"}) Panel(name, *registry);
}

/// Tips are 600 x 400 boxes in the middle of the screen.
GameObject* Tips(const std::string& name, GameObject& registry) {
  // 240 + 600 / 2 = 540 and 970 + 400 / 2 = 1170, the centre of 1080 x 2340.
  GameObject* tips = Node(name, registry, {240, 970, 600, 400});
  AddShowHide(*tips);
  return tips;
}

void BuildTips(GameObject& ui) {
  GameObject* registry = Stretch("UITipsMgr", ui);
  Stretch("BG", *registry)->AddComponent<Image>();
  for (const char* name : {"UIScanTips", "UIFlightTips", "UIGainCouponTips", "UINoCouponTips", "UIHandScanVideoTips"}) {
    GameObject* tips = Tips(name, *registry);
    AddText("ContentText", *tips, {20, 200, 560, 180});
    // Matches UIGainCouponTips and UINoCouponTips; the other three names get no exit button.
    if (std::string(name).find("Coupon") != std::string::npos) MakeButton(Node("BtnExit", *tips, {200, 20, 200, 80}));
  }
  Node("RawImage", *Tips("UIDaoShiTextureTips", *registry), {0, 0, 600, 400})->AddComponent<RawImage>();
  GameObject* firstEnter = Tips("UIFirstEnterTips", *registry);
  MakeButton(Node("BtnOK", *Node("Panel", *firstEnter, {0, 0, 600, 400}), {200, 20, 200, 80}));
  for (const char* name : {"UISignalTips", "UILocatedSucceedTips", "UIPortraitTips"}) {
    AddText("ContentText", *Tips(name, *registry), {20, 200, 560, 180});
  }
  AddText("Text", *Tips("UIToastTips", *registry), {20, 20, 560, 360});
  AddText("ContentText", *Tips("UIARCountTips", *registry), {20, 20, 560, 360});
  // Runs last so that it reaches the background and every tips created above. Their children keep
  // their own active flag and appear as soon as the tips is activated.
  for (int i = 0; i < registry->transform().childCount(); ++i)
    registry->transform().GetChild(i)->gameObject()->SetActive(false);
}

}  // namespace

GameObject* BuildUIRoot() {
  GameObject* root = GameObject::Create("UIRoot");
  root->AddComponent<EventSystem>();
  GameObject* canvas = GameObject::Create("Canvas", &root->transform());
  canvas->AddComponent<RectTransform>();
  canvas->AddComponent<Canvas>();
  GameObject* ui = Stretch("UI", *canvas);
  BuildPanels(*ui);
  BuildTips(*ui);
  return root;
}

void UIRootTest::SetUp() {
  WorldTest::SetUp();
  root_ = BuildUIRoot();
  ui_ = root_->AddComponent<UIMgr>();
  // Last chance for a derived fixture to prepare something that Init should find.
  BeforeInit();
  ui_->Init();
  // A fatal failure in SetUp keeps the test body from running, so panels() and tips() are not
  // dereferenced there while null.
  ASSERT_TRUE(ui_->m_UIPanelMgr && ui_->m_UITipsMgr);
}

void UIRootTest::TearDown() {
  // Registration is static and outlives the world, so these names get an empty entry to keep one
  // test's panels out of the next.
  for (const char* name : {"ActivityPanel", "UIARContentPanel", "UIDrawLinePanel", "UIStorePanel"}) {
    UIPanelMgr::RegisterPanel(name, {});
  }
  WorldTest::TearDown();
}

// Rounds instead of truncating, since a quotient such as 0.3 / 0.02 can land just below 15 and
// lose a frame.
void UIRootTest::RunFor(double seconds) { Run(static_cast<int>(std::lround(seconds / kFrame)), kFrame); }

void UIRootTest::Tap(const GameObject& target) {
  const auto* rect = target.GetComponent<RectTransform>();
  ASSERT_NE(rect, nullptr) << target.name();
  // Read once, so the release hits the same point even if the press moves the target.
  const Vec2 at = rect->worldRect().center();
  world().input().TouchDown(0, at);
  Run(1, kFrame);
  world().input().TouchUp(0, at);
  Run(1, kFrame);
}

void UIRootTest::FinishLoading() {
  UILoadSliderPanel& loading = *panels().m_LoadSliderPanel;
  loading.SetSliderLoadValue(1);
  // The cap of 1000 frames, 20 s, turns a bar that never fills into a failure instead of an
  // endless loop.
  for (int frame = 0; frame < 1000 && loading.gameObject()->activeSelf(); ++frame) Run(1, kFrame);
  ASSERT_FALSE(loading.gameObject()->activeSelf()) << "the loading bar never completed";
}

GameObject& UIRootTest::At(const std::string& path) const {
  Transform* found = root_->transform().Find("Canvas/UI/" + path);
  if (!found) {
    // A reference has to be returned and there is no object to refer to, so the whole run stops
    // after the failure is recorded.
    ADD_FAILURE() << "no " << path;
    std::abort();
  }
  return *found->gameObject();
}

}  // namespace pel::test
