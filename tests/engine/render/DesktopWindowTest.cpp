/*
 * Feeds made-up SDL events through a desktop window and checks what the world's input makes of
 * them. Events are pushed to SDL's queue, Pump() drains them, and a further frame is run before
 * keys and touches are read. The look delta and the closed state are read from the window itself.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>

#include "engine/render/DesktopWindow.h"
#include "tests/engine/render/RenderTest.h"

namespace pel {
namespace {

class DesktopWindowTest : public test::RenderTest {
 protected:
  void SetUp() override {
    test::RenderTest::SetUp();
    // A skip or failure in the base SetUp returns only from that function, so without this check a
    // null renderer would be dereferenced below.
    if (IsSkipped() || HasFatalFailure()) return;
    // No display in tests: SDL's offscreen driver stands in for one.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string why;
    window_ = DesktopWindow::Open(*renderer_, {}, &why);
    if (!window_) GTEST_SKIP() << "no SDL window: " << why;
  }
  void TearDown() override {
    // The window goes first because it was opened on the renderer that the base class releases.
    window_.reset();
    test::RenderTest::TearDown();
  }
  // SDL copies the event, so a caller may change and push the same one again.
  static void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

  std::unique_ptr<DesktopWindow> window_;
};

TEST_F(DesktopWindowTest, KeysClicksAndLooksBecomeTheEnginesInput) {
  renderer_->Attach(world());
  Run(1);
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_W;
  Push(key);
  key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
  Push(key);
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.button = SDL_BUTTON_LEFT;
  click.button.x = 10;  // the window is half the 160 x 120 screen
  click.button.y = 15;
  Push(click);
  SDL_Event look{};
  look.type = SDL_MOUSEMOTION;
  look.motion.state = SDL_BUTTON_RMASK;
  // Doubled to screen pixels this is (40, 30) from the top, and 120 - 30 gives the y of 90
  // expected below.
  look.motion.x = 20;
  look.motion.y = 15;
  look.motion.xrel = 10;
  look.motion.yrel = -3;
  Push(look);

  ASSERT_TRUE(window_->Pump());
  EXPECT_EQ(window_->lookDelta(), Vec2(10, -3));
  Run(1);
  EXPECT_TRUE(world().input().GetKey(Key::W));
  EXPECT_TRUE(world().input().GetKeyDown(Key::Escape)) << "the phone's back key";
  ASSERT_EQ(world().input().touchCount(), 1);
  EXPECT_EQ(world().input().GetTouch(0).position, Vec2(40, 90)) << "moved with the held button, y from the bottom";

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_FALSE(window_->Pump());
  EXPECT_TRUE(window_->closed());
}

}  // namespace
}  // namespace pel
