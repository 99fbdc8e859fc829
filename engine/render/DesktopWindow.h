#pragma once
// A window on the desktop for a person to watch and drive the module (SDL2; works under a
// virtual X server too). Each Pump shows the screen the renderer drew last and turns the
// window's events into the engine's input: keys as keys (Escape stands for the phone's back
// key), a left click or drag as a touch at the matching screen point, and mouse movement with
// the right button held as a look delta for the program to turn its camera with.
#include <memory>
#include <string>

#include "engine/math/Math.h"

namespace pel {

class Renderer;

struct DesktopWindowSettings {
  std::string title = "Pelorin";
  /// The window's size as a fraction of the engine's screen size (phones' screens are large).
  float scale = 0.5f;
};

class DesktopWindow {
 public:
  /// A window showing `renderer`'s screen (the renderer must outlive it); null with `why` set
  /// when no window can be opened (no display).
  static std::unique_ptr<DesktopWindow> Open(Renderer& renderer, const DesktopWindowSettings& settings = {}, std::string* why = nullptr);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  /// Hands the events since the last call to the current world's input and shows the last
  /// drawn screen; false once the window was closed.
  bool Pump();
  /// Mouse movement with the right button held during the last Pump, in window pixels (x right,
  /// y down).
  Vec2 lookDelta() const { return look_; }
  bool closed() const { return closed_; }

 private:
  struct State;
  DesktopWindow(Renderer& renderer, std::unique_ptr<State> state);
  void Handle(const void* event);
  void Present();

  Renderer& renderer_;
  std::unique_ptr<State> state_;
  Vec2 look_{0, 0};
  bool closed_ = false;
};

}  // namespace pel
