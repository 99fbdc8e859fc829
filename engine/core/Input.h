#pragma once
// Keys, touches, mouse and device state. Programs and tests inject events; they take effect at
// the start of the next frame, so "down this frame" means the frame after the injection.
#include <array>
#include <vector>

#include "engine/math/Math.h"

namespace pel {

enum class Key {
  None, Escape, Space, Return, KeypadEnter, Backspace, Tab, Delete,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};
  /// Movement since the previous frame, in pixels.
  Vec2 deltaPosition{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

enum class DeviceOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

class Input {
 public:
  bool GetKeyDown(Key key) const { return down_[Index(key)]; }
  bool GetKey(Key key) const { return held_[Index(key)]; }
  bool GetKeyUp(Key key) const { return up_[Index(key)]; }
  bool anyKeyDown() const;

  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }

  /// Buttons 0 (left), 1 (right), 2 (middle). The first touch also drives button 0 and the pointer.
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButton(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vec2 mousePosition() const { return mouse_; }

  DeviceOrientation deviceOrientation() const { return orientation_; }
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }

  // Injection.
  void PressKey(Key key);
  void ReleaseKey(Key key);
  /// Presses and releases in one frame.
  void TapKey(Key key);
  void TouchDown(int fingerId, Vec2 position);
  void TouchMove(int fingerId, Vec2 position);
  void TouchUp(int fingerId, Vec2 position);
  /// The system takes the touch away where it is (its last phase is Canceled).
  void CancelTouch(int fingerId);
  void MouseDown(int button, Vec2 position);
  void MouseUp(int button, Vec2 position);
  void MoveMouse(Vec2 position);
  void SetDeviceOrientation(DeviceOrientation orientation) { orientation_ = orientation; }
  void SetScreenSize(int width, int height);

  /// Applies the injected events; called by the frame loop at the start of each frame.
  void BeginFrame();

 private:
  struct Event {
    enum class Kind { KeyDown, KeyUp, TouchDown, TouchMove, TouchUp, TouchCancel, MouseDown, MouseUp, MouseMove } kind;
    int code;
    Vec2 position;
  };
  static size_t Index(Key key) { return static_cast<size_t>(key); }
  void ApplyTouch(const Event& e);
  void SetButton(int button, bool pressed);

  static constexpr size_t kKeys = static_cast<size_t>(Key::Count);
  std::array<bool, kKeys> held_{}, down_{}, up_{};
  std::array<bool, 3> buttonHeld_{}, buttonDown_{}, buttonUp_{};
  std::vector<Event> pending_;
  std::vector<Touch> touches_;
  Vec2 mouse_{0, 0};
  DeviceOrientation orientation_ = DeviceOrientation::Portrait;
  int width_ = 1080;
  int height_ = 2340;
};

}  // namespace pel
