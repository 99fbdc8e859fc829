/*
 * Shows the renderer's last screen in an SDL window and feeds the window's events to the current
 * world's input. Open builds the SDL objects one after another inside a State, whose destructor
 * releases whatever was created. Each Pump first drains the event queue through Handle, then
 * copies the picture to the window in Present. A close event sets closed_, after which Pump
 * neither polls nor draws and returns false.
 */
#include "engine/render/DesktopWindow.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Input.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"

namespace pel {
namespace {

Key KeyOf(SDL_Scancode code) {
  // The offset arithmetic needs Key's letters to be consecutive from A and its digits from Alpha1:
  // scancode C lies 2 after A and becomes Key::A + 2.
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return static_cast<Key>(static_cast<int>(Key::A) + (code - SDL_SCANCODE_A));
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return static_cast<Key>(static_cast<int>(Key::Alpha1) + (code - SDL_SCANCODE_1));
  switch (code) {
    // SDL orders its digit codes 1 to 9 and then 0, so 0 falls outside the range above.
    case SDL_SCANCODE_0: return Key::Alpha0;
    case SDL_SCANCODE_ESCAPE: return Key::Escape;
    case SDL_SCANCODE_SPACE: return Key::Space;
    case SDL_SCANCODE_RETURN: return Key::Return;
    case SDL_SCANCODE_KP_ENTER: return Key::KeypadEnter;
    case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
    case SDL_SCANCODE_TAB: return Key::Tab;
    case SDL_SCANCODE_DELETE: return Key::Delete;
    case SDL_SCANCODE_UP: return Key::UpArrow;
    case SDL_SCANCODE_DOWN: return Key::DownArrow;
    case SDL_SCANCODE_LEFT: return Key::LeftArrow;
    case SDL_SCANCODE_RIGHT: return Key::RightArrow;
    default: return Key::None;
  }
}

}  // namespace

struct DesktopWindow::State {
  SDL_Window* window = nullptr;
  SDL_Renderer* presenter = nullptr;
  SDL_Texture* picture = nullptr;
  int pictureWidth = 0;
  int pictureHeight = 0;
  bool leftHeld = false;

  // Releases in reverse order of creation, because the texture belongs to the presenter and the
  // presenter draws into the window. The null checks let a half-built State from a failed Open
  // pass through, and the last call balances Open's init.
  ~State() {
    if (picture) SDL_DestroyTexture(picture);
    if (presenter) SDL_DestroyRenderer(presenter);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
};

std::unique_ptr<DesktopWindow> DesktopWindow::Open(Renderer& renderer, const DesktopWindowSettings& settings, std::string* why) {
  auto fail = [&](const std::string& reason) -> std::unique_ptr<DesktopWindow> {
    // Read while Open's State is still alive, before its cleanup calls could replace SDL's error
    // text.
    if (why) *why = reason + ": " + SDL_GetError();
    return nullptr;
  };
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("no video for a window");
  // Made only once the init has succeeded, since its destructor undoes that init.
  auto state = std::make_unique<State>();
  Vec2 screen(1280, 720);
  if (World::Exists()) screen = Vec2(World::Get().input().screenWidth(), World::Get().input().screenHeight());
  float scale = std::clamp(settings.scale, 0.05f, 4.0f);
  int width = std::max(1, static_cast<int>(std::lround(screen.x * scale)));
  int height = std::max(1, static_cast<int>(std::lround(screen.y * scale)));
  state->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_RESIZABLE);
  if (!state->window) return fail("no window");
  // A software presenter on a plain window surface: a GL one would make its own context
  // current over the renderer's.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  state->presenter = SDL_CreateRenderer(state->window, -1, SDL_RENDERER_SOFTWARE);
  if (!state->presenter) return fail("nothing to draw the window with");
  return std::unique_ptr<DesktopWindow>(new DesktopWindow(renderer, std::move(state)));
}

DesktopWindow::DesktopWindow(Renderer& renderer, std::unique_ptr<State> state) : renderer_(renderer), state_(std::move(state)) {}

DesktopWindow::~DesktopWindow() = default;

bool DesktopWindow::Pump() {
  // Cleared before polling, so lookDelta covers a single Pump; several motion events within it add
  // up.
  look_ = Vec2(0, 0);
  SDL_Event event;
  while (!closed_ && SDL_PollEvent(&event)) Handle(&event);
  if (!closed_) Present();
  return !closed_;
}

void DesktopWindow::Handle(const void* raw) {
  const auto& e = *static_cast<const SDL_Event*>(raw);
  if (e.type == SDL_QUIT || (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE)) {
    closed_ = true;
    return;
  }
  if (!World::Exists()) return;
  Input& input = World::Get().input();
  // Window pixels (from the top left) to screen points (from the bottom left).
  auto toScreen = [&](int x, int y) {
    int w = 1, h = 1;
    SDL_GetWindowSize(state_->window, &w, &h);
    // A click at (160, 90) in a 640 by 360 window over a 1280 by 720 screen becomes (320, 540).
    return Vec2(static_cast<float>(x) / static_cast<float>(std::max(w, 1)) * static_cast<float>(input.screenWidth()),
                (1 - static_cast<float>(y) / static_cast<float>(std::max(h, 1))) * static_cast<float>(input.screenHeight()));
  };
  switch (e.type) {
    case SDL_KEYDOWN:
      // The system's key repeats are dropped, so a held key is pressed once until its release.
      if (!e.key.repeat && KeyOf(e.key.keysym.scancode) != Key::None) input.PressKey(KeyOf(e.key.keysym.scancode));
      break;
    case SDL_KEYUP:
      if (KeyOf(e.key.keysym.scancode) != Key::None) input.ReleaseKey(KeyOf(e.key.keysym.scancode));
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.button == SDL_BUTTON_LEFT) {
        state_->leftHeld = true;
        input.TouchDown(0, toScreen(e.button.x, e.button.y));
      }
      break;
    case SDL_MOUSEBUTTONUP:
      // leftHeld pairs the touch calls: an up or a move is passed on only after a down that was
      // passed on.
      if (e.button.button == SDL_BUTTON_LEFT && state_->leftHeld) {
        state_->leftHeld = false;
        input.TouchUp(0, toScreen(e.button.x, e.button.y));
      }
      break;
    case SDL_MOUSEMOTION:
      if (state_->leftHeld) input.TouchMove(0, toScreen(e.motion.x, e.motion.y));
      if (e.motion.state & SDL_BUTTON_RMASK) look_ += Vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel));
      break;
    default:
      break;
  }
}

void DesktopWindow::Present() {
  auto screen = renderer_.ReadScreen();
  State& s = *state_;
  if (screen && !screen->empty()) {
    // An SDL texture keeps the size it was created with, so a screen of another size needs a new
    // one.
    if (!s.picture || s.pictureWidth != screen->width || s.pictureHeight != screen->height) {
      if (s.picture) SDL_DestroyTexture(s.picture);
      s.picture = SDL_CreateTexture(s.presenter, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING, screen->width, screen->height);
      s.pictureWidth = screen->width;
      s.pictureHeight = screen->height;
    }
    if (s.picture) SDL_UpdateTexture(s.picture, nullptr, screen->pixels.data(), screen->width * 4);
  }
  SDL_RenderClear(s.presenter);
  // Without a new screen the previous picture is drawn again, stretched to the window's current
  // size.
  if (s.picture) SDL_RenderCopy(s.presenter, s.picture, nullptr, nullptr);
  SDL_RenderPresent(s.presenter);
}

}  // namespace pel
