/*
 * Renders the bundled UI over a real floor and checks the captured pixels, which covers loading,
 * layout and drawing together. The fixture creates an offscreen renderer, or skips the test where
 * EGL is absent, and keeps loaded bundles for the length of the test. The test lets the UI run
 * past its loading bar, attaches the renderer for one last frame, then samples the screenshot by
 * UI rectangle and by fixed point.
 */
#include <gtest/gtest.h>

#include "engine/assets/AssetBundle.h"
#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/GlContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILayoutAssets.h"
#include "tests/support/TestWorld.h"
#include "ui/UILoadSliderPanel.h"
#include "ui/UIMgr.h"
#include "ui/UIPanelMgr.h"

namespace pel {
namespace {

class UIRootPictureTest : public test::WorldTest {
 protected:
  void SetUp() override {
    test::WorldTest::SetUp();
    // The skip returns from SetUp, so renderer_ stays null; TearDown still runs and copes with
    // that.
    if (!GlContext::EglAvailable()) GTEST_SKIP() << "no EGL library on this machine (scripts/install-deps installs Mesa's)";
    std::string why;
    renderer_ = Renderer::Create({}, &why);
    ASSERT_TRUE(renderer_) << why;
    // Half of 1080 x 2340 in both directions, which keeps the aspect ratio.
    world().input().SetScreenSize(540, 1170);
  }
  void TearDown() override {
    // The renderer goes first because it may still be attached to the world that the base class
    // tears down.
    renderer_.reset();
    test::WorldTest::TearDown();
  }
  // Returns null when the bundle cannot be loaded. The bundle is kept in bundles_ so that it
  // outlives the asset taken from it.
  std::shared_ptr<GameObject> Load(const std::string& file, const std::string& asset) {
    auto bundle = AssetBundle::LoadFromFile(file);
    if (!bundle) return nullptr;
    bundles_.push_back(bundle);
    return bundle->LoadAsset(asset);
  }
  std::unique_ptr<Renderer> renderer_;
  std::vector<std::shared_ptr<AssetBundle>> bundles_;
};

TEST_F(UIRootPictureTest, TheMainPanelDrawsOverTheFloorOnceLoaded) {
  RegisterUILayoutAssets();
  auto floor = Load(std::string(PELORIN_CONTENT_DIR) + "/maps/SHA_F2.pelorin", "Ground");
  auto prefab = Load(PELORIN_UI_BUNDLE, "uimgr");
  ASSERT_TRUE(floor && prefab);
  GameObject::Instantiate(*floor);
  GameObject* camera = GameObject::Create("Main Camera");
  camera->SetTag("MainCamera");
  camera->transform().SetPosition({0, 1.5f, -8});
  camera->AddComponent<Camera>();
  GameObject& root = *GameObject::Instantiate(*prefab);
  UIMgr& ui = *root.AddComponent<UIMgr>();
  ui.Init();
  ui.m_UIPanelMgr->m_LoadSliderPanel->SetSliderLoadValue(1);
  Run(1000);  // the bar is full at 9 s; by 20 s the first tips have hidden themselves
  // Attached this late, the renderer takes no part in the thousand frames before; the single frame
  // after it supplies the picture.
  renderer_->Attach(world());
  Run(1);

  auto screen = ScreenCapture::CaptureScreenshotAsTexture();
  ASSERT_TRUE(screen);
  auto pixel = [&](Vec2 at) {
    // Points count y from the bottom while the rows start at the top. With a height of 1170, the
    // point (100, 100) is in row 1069, at byte (1069 * 540 + 100) * 4.
    const uint8_t* p = screen->pixels.data() + (static_cast<size_t>(screen->height - 1 - static_cast<int>(at.y)) * 540 + static_cast<size_t>(at.x)) * 4;
    return Vec3(p[0], p[1], p[2]);
  };
  auto inked = [&](const std::string& path) {
    Rect r = root.transform().Find("Canvas/UI/UIPanelMgr/MainPanel/" + path)->gameObject()->GetComponent<RectTransform>()->worldRect();
    int white = 0;
    for (float y = r.y; y < r.y + r.height; ++y) {
      // Counts near-white pixels. Testing blue as well as red leaves out yellow and orange.
      for (float x = r.x; x < r.x + r.width; ++x) white += pixel({x, y}).x > 200 && pixel({x, y}).z > 200;
    }
    return white;
  };
  EXPECT_GT(inked("TopBar/BtnBack"), 30) << "the back button's label";
  EXPECT_GT(inked("RightBar/BtnTeach"), 30) << "the teaching button's label";
  EXPECT_EQ(inked("RightBar/BtnMiniGame"), 0) << "hidden until the floor has games";
  // Below the horizon, the floor's tiles: light, and never one flat colour.
  Vec3 a = pixel({100, 100}), b = pixel({400, 250}), c = pixel({270, 150});
  EXPECT_GT(a.x + a.y + a.z, 300);
  EXPECT_TRUE(a != b || b != c);
}

}  // namespace
}  // namespace pel
