/*
 * Checks that a screen capture returns the frame the world last drew, 3D view and UI together. A
 * renderer is attached to the world, Run steps frames, and ScreenCapture then hands out the
 * picture; scene changes made after a drawn frame must wait for the next one. Redrawn renders the
 * camera again with UI as the reference, so it has to be called while the scene is still as it was
 * drawn. Attached on read, the renderer puts off drawing until the first capture of a frame.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/assets/ImageConversion.h"
#include "engine/core/Routine.h"
#include "engine/core/World.h"
#include "engine/render/ScreenCapture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/render/RenderTest.h"

namespace pel {
namespace {

/// Captures the screen once at the end of the frame it starts in, as the photo panel does.
class EndOfFrameCapture : public Behaviour<EndOfFrameCapture> {
 public:
  std::shared_ptr<Texture> captured;
  void Start() override { StartRoutine(Capture()); }

 private:
  Routine Capture() {
    // Resumes once the frame has been drawn; an earlier capture in the first frame would find no
    // picture.
    co_await WaitEndOfFrame{};
    captured = ScreenCapture::CaptureScreenshotAsTexture();
  }
};

class ScreenCaptureTest : public test::RenderTest {
 protected:
  std::shared_ptr<Texture> Redrawn(Camera* camera) {
    ViewOptions ui;
    ui.ui = true;
    return renderer_->RenderCamera(*camera, kWidth, kHeight, ui);
  }
  static void MakeBanner() {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>()->scaleMode = CanvasScaleMode::ConstantPixelSize;
    GameObject* banner = GameObject::Create("Banner", &canvas->transform());
    auto* rt = banner->AddComponent<RectTransform>();
    // With anchors and pivot at the bottom left and one unit per pixel, the banner covers rows 0
    // to 19, which is why the test samples row 5.
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->sizeDelta = {kWidth, 20};
    banner->AddComponent<Image>()->color = {0, 0.5f, 1, 1};
  }
};

TEST_F(ScreenCaptureTest, NothingToCaptureWithoutADrawnScreen) {
  std::string path = (dir_ / "none.png").string();
  EXPECT_EQ(ScreenCapture::CaptureScreenshotAsTexture(), nullptr) << "no renderer attached";
  EXPECT_FALSE(ScreenCapture::CaptureScreenshot(path));
  renderer_->Attach(world());
  EXPECT_EQ(ScreenCapture::CaptureScreenshotAsTexture(), nullptr) << "attached, but no frame drawn yet";
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(ScreenCaptureTest, TheCaptureIsTheFrameThatWasDrawn) {
  GameObject* cube = MakeCube("Red", {0, 0, 3}, 1, {1, 0, 0, 1});
  Camera* camera = MakeCamera();
  MakeBanner();
  auto* capture = GameObject::Create("Photo")->AddComponent<EndOfFrameCapture>();
  renderer_->Attach(world());
  // One frame starts the component, draws the scene and resumes its routine.
  Run(1);

  ASSERT_TRUE(capture->captured);
  EXPECT_EQ(capture->captured->width, kWidth);
  EXPECT_EQ(capture->captured->height, kHeight);
  EXPECT_EQ(capture->captured->pixels, Redrawn(camera)->pixels) << "the frame's 3D view and UI";
  EXPECT_EQ(At(*capture->captured, kWidth / 2, kHeight / 2), (test::Rgba{255, 0, 0, 255}));
  EXPECT_EQ(Hue(At(*capture->captured, kWidth / 2, 5)), "-gb") << "the UI on top";

  // Changes after the frame show in the next frame, not in a capture of this one.
  cube->transform().SetPosition({5, 0, 3});
  // No frame has run since the move, so the cube is still in the picture.
  auto stillDrawn = ScreenCapture::CaptureScreenshotAsTexture();
  EXPECT_EQ(stillDrawn->pixels, capture->captured->pixels);
  std::string path = (dir_ / "shot.png").string();
  ASSERT_TRUE(ScreenCapture::CaptureScreenshot(path));
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  // PNG is lossless, so the decoded bytes can be compared for equality.
  auto decoded = DecodeImage(bytes.str());
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->pixels, capture->captured->pixels) << "the PNG on disk holds the same pixels";

  Run(1);
  auto next = ScreenCapture::CaptureScreenshotAsTexture();
  EXPECT_EQ(At(*next, kWidth / 2, kHeight / 2), (test::Rgba{0, 0, 0, 255})) << "the cube moved away";
  EXPECT_EQ(next->pixels, Redrawn(camera)->pixels);
}

TEST_F(ScreenCaptureTest, TheScreenFollowsTheScreenSizeAndTheCameraBackground) {
  Camera* camera = MakeCamera();
  auto* background = camera->gameObject()->AddComponent<CameraBackground>();
  // The bytes are red, green, blue, alpha: 0x20, 0xc0, 0x40 and opaque.
  background->texture = Texture::Solid(4, 4, 0x20c040ff);
  renderer_->Attach(world());
  // The size is set after attaching, so the renderer has to take it up when it draws the frame.
  world().input().SetScreenSize(64, 48);
  Run(1);
  auto screen = ScreenCapture::CaptureScreenshotAsTexture();
  ASSERT_TRUE(screen);
  EXPECT_EQ(screen->width, 64);
  EXPECT_EQ(screen->height, 48);
  EXPECT_TRUE(Near(At(*screen, 10, 40), {0x20, 0xc0, 0x40, 255}, 2)) << "the phone's camera image behind the content";
}

TEST_F(ScreenCaptureTest, ARendererAttachedOnReadDrawsOnlyFramesThatAreRead) {
  GameObject* cube = MakeCube("Red", {0, 0, 3}, 1, {1, 0, 0, 1});
  MakeCamera();
  renderer_->Attach(world(), Renderer::ScreenUpdates::OnRead);
  Run(3);
  cube->transform().SetPosition({5, 0, 3});
  Run(1);
  auto first = ScreenCapture::CaptureScreenshotAsTexture();
  ASSERT_TRUE(first);
  EXPECT_EQ(At(*first, kWidth / 2, kHeight / 2), (test::Rgba{0, 0, 0, 255})) << "drawn when read, as the scene is now";
  cube->transform().SetPosition({0, 0, 3});
  // The cube is back in the centre, yet the second read in the same frame returns the picture
  // already drawn; after the next frame a read draws again.
  EXPECT_EQ(ScreenCapture::CaptureScreenshotAsTexture()->pixels, first->pixels) << "once a frame";
  Run(1);
  EXPECT_EQ(At(*ScreenCapture::CaptureScreenshotAsTexture(), kWidth / 2, kHeight / 2), (test::Rgba{255, 0, 0, 255}));
}

}  // namespace
}  // namespace pel
