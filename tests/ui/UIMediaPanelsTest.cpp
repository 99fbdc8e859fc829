/*
 * Checks the loading bar, the intro video, a video view, the advert picture and a video panel. The
 * loading bar test runs one timeline per case in coarse frames and records when the bar appears
 * and when the panel goes. The video tests write small clips to disk first and then wait in real
 * time, because decoding happens on another thread while the world clock moves only with frames.
 * The advert and video panel tests need no decoded video and check layout, taps and delayed
 * switch-off.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <thread>

#include "apps/bundle/SampleMedia.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Slider.h"
#include "tests/ui/UIRootFixture.h"
#include "ui/UIAdvertise.h"
#include "ui/UILoadSliderPanel.h"
#include "ui/UIVideo.h"
#include "ui/UIVideoPanel.h"

namespace pel {
namespace {

// One timeline in seconds of world time. Without contentLoadedAt the content never arrives, so
// fullAt is empty too and valueWhenLoaded is not compared; otherwise that value is the bar's
// reading just before the content is reported.
struct LoadingCase {
  std::optional<double> contentLoadedAt;
  std::optional<double> fullAt;
  float valueWhenLoaded;
};

// GoogleTest finds this overload through the type's namespace and uses it to print the parameter.
void PrintTo(const LoadingCase& c, std::ostream* out) {
  *out << (c.contentLoadedAt ? "loaded at " + std::to_string(*c.contentLoadedAt) : std::string("never loaded"));
}

class UILoadingBarTest : public test::UIRootTest, public ::testing::WithParamInterface<LoadingCase> {
 protected:
  /// Quarter-second frames keep the clock exact in floats and let the bar overshoot one half
  /// visibly (to 0.583) before it waits there.
  static constexpr double kLoadingFrame = 0.25;
};

TEST_P(UILoadingBarTest, TheBarAppearsAtSixSecondsAndFillsOnceTheContentHasLoaded) {
  const LoadingCase& c = GetParam();
  UILoadSliderPanel& loading = *panels().m_LoadSliderPanel;
  const GameObject& bar = At("UIPanelMgr/LoadSliderPanel/Slider");
  const Slider& slider = *bar.GetComponent<Slider>();
  std::optional<double> shownAt, fullAt;
  bool firstTipsShown = false;
  float valueWhenLoaded = -1;
  while (Now() < 20) {
    // The value of -1 marks that the content has not been reported yet, so this block runs once.
    // The small tolerance keeps a rounded clock from delaying the report by a whole frame.
    if (c.contentLoadedAt && valueWhenLoaded < 0 && Now() >= *c.contentLoadedAt - 1e-9) {
      valueWhenLoaded = slider.value();
      loading.SetSliderLoadValue(1);
    }
    Run(1, kLoadingFrame);
    if (!shownAt && bar.activeSelf()) shownAt = Now();
    // Skips the rest until the panel switches off, and again once that moment is recorded. The
    // tips are thus read in the very frame the loading ends, before they can hide themselves.
    if (fullAt || loading.gameObject()->activeSelf()) continue;
    fullAt = Now();
    firstTipsShown = At("UITipsMgr/UIScanTips").activeSelf() && At("UITipsMgr/UIFirstEnterTips").activeSelf() &&
                     At("UITipsMgr/UISignalTips").activeSelf();
  }
  ASSERT_TRUE(shownAt);
  EXPECT_NEAR(*shownAt, 6.0, 1e-6);
  EXPECT_EQ(fullAt.has_value(), c.fullAt.has_value());
  if (c.fullAt && fullAt) {
    EXPECT_NEAR(*fullAt, *c.fullAt, 1e-6);
  }
  if (c.contentLoadedAt) {
    EXPECT_NEAR(valueWhenLoaded, c.valueWhenLoaded, 0.001f);
  }
  EXPECT_EQ(ui_->gameIsInit, c.fullAt.has_value());
  if (!c.fullAt) {
    // The bar fills in 3 s, so a frame of 0.25 s adds 1/12. Six frames make 0.5 and the seventh
    // makes 7/12, about 0.583, where the bar waits for the content.
    EXPECT_NEAR(slider.value(), 0.583f, 0.001f) << "without content the bar waits just over half";
    return;
  }
  EXPECT_FLOAT_EQ(slider.value(), 1);
  EXPECT_TRUE(firstTipsShown) << "the scan, first-enter and signal tips appear with the full bar";
  EXPECT_EQ(At("UITipsMgr/UIScanTips/ContentText").GetComponent<Text>()->text,
            "请移动手机扫描四周，\n发现机场AR新体验！");
}

// In the first case the bar starts empty at 6 s and needs 3 s, which gives 9. In the second it
// waits at 0.583 until 10 s, but the rest is counted from 0.5: half the bar takes 1.5 s, which
// gives 11.5. Counting on from 0.583 would end at 11.25.
INSTANTIATE_TEST_SUITE_P(Timelines, UILoadingBarTest,
                         ::testing::Values(LoadingCase{5.0, 9.0, 0.0f},      // before the bar shows: 3 s from empty
                                           LoadingCase{10.0, 11.5, 0.583f},  // at just over half: 0.5 counted
                                           LoadingCase{std::nullopt, std::nullopt, 0}),
                         [](const ::testing::TestParamInfo<LoadingCase>& param) {
                           // Test names may hold only letters, digits and underscores, so the time
                           // is cut to whole seconds: 5.0 gives LoadedAt5s. Two cases within the
                           // same second would clash.
                           const auto& at = param.param.contentLoadedAt;
                           return at ? "LoadedAt" + std::to_string(static_cast<int>(*at)) + "s"
                                     : std::string("NeverLoaded");
                         });

class UIVideoTest : public test::UIRootTest {
 protected:
  // Both the listener and the clip must be in place before Init, since the loading panel starts
  // its intro video from there.
  void BeforeInit() override {
    logListener_ = Debug::AddListener([this](const std::string& message, const std::string&, LogType type) {
      if (type == LogType::Error) errors_.push_back(message);
    });
    std::filesystem::create_directories(world().application().streamingAssetsPath() + "/Video");
    WriteClip(world().application().streamingAssetsPath() + "/Video/loadvideo.mp4");
  }
  void TearDown() override {
    // The listener captures this fixture, so it is removed before the rest is torn down.
    Debug::RemoveListener(logListener_);
    test::UIRootTest::TearDown();
  }
  static void WriteClip(const std::string& path) {
    std::string error;
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but carries
    // on.
    ASSERT_TRUE(content::WriteVideo(path, 64, 48, 25, 50, &error)) << error;
  }
  /// Runs frames until `done` or 5 s of real time, letting the decoder's thread work.
  bool RunUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The condition is tested before each frame, so one that already holds runs no frame at all.
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      Run(1, kFrame);
    }
    return true;
  }
  int logListener_ = 0;
  std::vector<std::string> errors_;
};

TEST_F(UIVideoTest, TheLoadingPanelPlaysTheIntroVideoUntilItHides) {
  VideoPlayer& video = *panels().m_LoadSliderPanel->m_VideoObj;
  EXPECT_EQ(video.url, world().application().streamingAssetsPath() + "/Video/loadvideo.mp4");
  EXPECT_EQ(std::count(errors_.begin(), errors_.end(), "视频播放"), 1);
  // Waits for a decoded frame, so that the texture compared below comes from a video that is
  // really playing.
  ASSERT_TRUE(RunUntil([&] { return video.isPlaying() && video.frame() >= 1; }));
  EXPECT_EQ(At("UIPanelMgr/LoadSliderPanel/Video").GetComponent<RawImage>()->texture, video.texture())
      << "the video shows on the first child";
  FinishLoading();
  EXPECT_FALSE(video.isPlaying());
}

TEST_F(UIVideoTest, AVideoViewStartsPlaybackWhenShownAndStopsItWhenHidden) {
  GameObject& canvas = *root_->transform().Find("Canvas")->gameObject();
  GameObject* view = GameObject::Create("VideoView", &canvas.transform());
  view->AddComponent<RectTransform>();
  view->AddComponent<Animator>()->states = {{"Show", 0.3f}, {"Hide", 0.3f}};
  GameObject::Create("BG", &view->transform())->AddComponent<RectTransform>();
  view->transform().Find("BG")->gameObject()->AddComponent<RawImage>();
  GameObject* back = GameObject::Create("BtnBack", &view->transform());
  back->AddComponent<RectTransform>()->sizeDelta = {200, 80};
  back->AddComponent<Image>();
  back->AddComponent<Button>();
  auto* video = view->AddComponent<UIVideo>();
  video->m_videoUrl = "clip";
  const std::string clip = (dir_ / "clip.mp4").string();
  WriteClip(clip);

  video->SetVideo(clip);
  RunFor(0.3);
  ASSERT_TRUE(RunUntil([&] { return video->m_videoPlayer->isPlaying(); }));
  EXPECT_EQ(video->m_advertiseRawImage->rectTransform()->sizeDelta, Vec2(64, 48))
      << "the picture takes the video's size";
  // The button sits 77 below the lower edge of the centred picture: half of the height 48 is 24,
  // so y is -24 - 77 = -101.
  EXPECT_FLOAT_EQ(back->GetComponent<RectTransform>()->anchoredPosition.y, -24 - 77);

  Tap(*back);
  EXPECT_TRUE(video->isMove);
  RunFor(0.3);
  EXPECT_FALSE(video->m_videoPlayer->isPlaying());
}

class UIAdvertTest : public test::UIRootTest {};

TEST_F(UIAdvertTest, TheBackButtonSitsUnderThePictureAndHidesThePanel) {
  FinishLoading();
  UIAdvertise& advert = *panels().m_UIAdvertisePanel;
  advert.Show(0, {});
  advert.SetAdvertiseTexture(Texture::Solid(400, 600, 0xFFFFFFFF));
  advert.SetAdvertiseTexture(nullptr);
  const RectTransform& picture = *At("UIPanelMgr/UIAdvertisePanel/BG").GetComponent<RectTransform>();
  EXPECT_FLOAT_EQ(picture.sizeDelta.x, 400) << "a missing texture changes nothing";
  EXPECT_FLOAT_EQ(picture.sizeDelta.y, 600);
  GameObject& back = At("UIPanelMgr/UIAdvertisePanel/BtnBack");
  // Half of the height 600 plus the gap of 77 gives 377 below the centre.
  EXPECT_FLOAT_EQ(back.GetComponent<RectTransform>()->anchoredPosition.y, -377);
  RunFor(0.1);

  Tap(back);
  EXPECT_FALSE(advert.m_visible);
  RunFor(0.2);
  EXPECT_TRUE(advert.gameObject()->activeSelf());
  RunFor(0.2);
  EXPECT_FALSE(advert.gameObject()->activeSelf()) << "0.3 s after its hide completes";
  EXPECT_FALSE(advert.isMove);

  // The hide at 0.1 s would switch the object off at about 0.4 s, but the advert is shown again at
  // 0.2 s. Running on to 0.6 s passes that moment, so a leftover switch-off would be caught here.
  advert.Show(0, {});
  RunFor(0.1);
  advert.Hide(0, {});
  RunFor(0.1);
  advert.Show(0, {});
  RunFor(0.4);
  EXPECT_TRUE(advert.m_visible);
  EXPECT_TRUE(advert.gameObject()->activeSelf()) << "an advert shown again before the switch-off stays";
}

class UIVideoPanelTest : public test::UIRootTest {};

TEST_F(UIVideoPanelTest, ItsButtonPlaysAndStopsTheVideoAndExitClosesIt) {
  FinishLoading();
  GameObject& canvas = *root_->transform().Find("Canvas")->gameObject();
  GameObject* panel = GameObject::Create("VideoPanel", &canvas.transform());
  auto* rect = panel->AddComponent<RectTransform>();
  rect->anchorMin = rect->anchorMax = rect->pivot = {0, 0};
  rect->anchoredPosition = {100, 100};
  rect->sizeDelta = {400, 300};
  panel->AddComponent<Image>();
  panel->AddComponent<Button>();
  auto* player = panel->AddComponent<VideoPlayer>();
  // The clip does not exist on purpose: the test follows the m_isPlaying flag and the stop icon,
  // which change with the taps and need no decoded picture.
  player->url = (dir_ / "missing.mp4").string();
  GameObject* exit = GameObject::Create("BtnExit", &panel->transform());
  auto* exitRect = exit->AddComponent<RectTransform>();
  // Pins the exit button to the panel's top right corner, clear of the middle, so that a tap on
  // one does not land on the other.
  exitRect->anchorMin = exitRect->anchorMax = {1, 1};
  exitRect->sizeDelta = {60, 60};
  exit->AddComponent<Image>();
  GameObject* stopIcon = GameObject::Create("StopImg", &panel->transform());
  auto* videoPanel = panel->AddComponent<UIVideoPanel>();
  videoPanel->btnExit = exit->AddComponent<Button>();
  videoPanel->m_videoPlayer = player;
  videoPanel->m_stopImg = stopIcon;
  Run(1, kFrame);

  Tap(*panel);
  EXPECT_TRUE(videoPanel->m_isPlaying);
  EXPECT_FALSE(stopIcon->activeSelf());
  Tap(*panel);
  EXPECT_FALSE(videoPanel->m_isPlaying);
  EXPECT_TRUE(stopIcon->activeSelf());
  Tap(*exit);
  EXPECT_FALSE(panel->activeSelf());
}

}  // namespace
}  // namespace pel
