/*
 * Queues injected key, touch and mouse events and turns them into per-frame state when BeginFrame
 * runs. Injectors only append to pending_, so what the getters report for keys, buttons and
 * touches holds still between two BeginFrame calls. BeginFrame clears the one-frame flags first,
 * then replays the events in the order they were queued. Touch events go through ApplyTouch, which
 * also moves the pointer and works button 0 through SetButton.
 */
#include "engine/core/Input.h"

#include <algorithm>

namespace pel {

bool Input::anyKeyDown() const {
  return std::any_of(down_.begin(), down_.end(), [](bool b) { return b; }) ||
         std::any_of(buttonDown_.begin(), buttonDown_.end(), [](bool b) { return b; });
}

// The range test must come first, as it guards the array index; an unknown button reads as not
// pressed.
bool Input::GetMouseButtonDown(int button) const { return button >= 0 && button < 3 && buttonDown_[button]; }
bool Input::GetMouseButton(int button) const { return button >= 0 && button < 3 && buttonHeld_[button]; }
bool Input::GetMouseButtonUp(int button) const { return button >= 0 && button < 3 && buttonUp_[button]; }

void Input::PressKey(Key key) { pending_.push_back({Event::Kind::KeyDown, static_cast<int>(key), {}}); }
void Input::ReleaseKey(Key key) { pending_.push_back({Event::Kind::KeyUp, static_cast<int>(key), {}}); }
void Input::TapKey(Key key) {
  PressKey(key);
  ReleaseKey(key);
}
void Input::TouchDown(int id, Vec2 p) { pending_.push_back({Event::Kind::TouchDown, id, p}); }
void Input::TouchMove(int id, Vec2 p) { pending_.push_back({Event::Kind::TouchMove, id, p}); }
void Input::TouchUp(int id, Vec2 p) { pending_.push_back({Event::Kind::TouchUp, id, p}); }
void Input::CancelTouch(int id) { pending_.push_back({Event::Kind::TouchCancel, id, {}}); }
void Input::MouseDown(int b, Vec2 p) { pending_.push_back({Event::Kind::MouseDown, b, p}); }
void Input::MouseUp(int b, Vec2 p) { pending_.push_back({Event::Kind::MouseUp, b, p}); }
void Input::MoveMouse(Vec2 p) { pending_.push_back({Event::Kind::MouseMove, 0, p}); }

void Input::SetScreenSize(int width, int height) {
  width_ = std::max(1, width);
  height_ = std::max(1, height);
}

// The down and up flags record changes, so pressing a held button again sets nothing. A press and
// release in one batch leaves down and up both true and held false, so a quick click is still
// seen.
void Input::SetButton(int button, bool pressed) {
  if (button < 0 || button >= 3) return;
  if (pressed) {
    if (!buttonHeld_[button]) buttonDown_[button] = true;
    buttonHeld_[button] = true;
  } else {
    if (buttonHeld_[button] || buttonDown_[button]) buttonUp_[button] = true;
    buttonHeld_[button] = false;
  }
}

void Input::ApplyTouch(const Event& e) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [&](const Touch& t) { return t.fingerId == e.code; });
  // Worked out before the switch, because adding the first touch would make the empty test false.
  // With fingers 4 and 7 down in that order, only 4 is primary.
  bool primary = touches_.empty() || (it != touches_.end() && it == touches_.begin());
  switch (e.kind) {
    case Event::Kind::TouchDown:
      if (it == touches_.end()) {
        touches_.push_back({e.code, e.position, {0, 0}, TouchPhase::Began});
        it = touches_.end() - 1;
      } else {
        *it = {e.code, e.position, {0, 0}, TouchPhase::Began};
      }
      if (primary) SetButton(0, true);
      break;
    case Event::Kind::TouchMove:
      if (it == touches_.end()) return;
      // Adds up over the frame: moves from x 10 to 14 and then 20 give 4 + 6 = 10.
      it->deltaPosition += e.position - it->position;
      it->position = e.position;
      // A touch that starts and moves in the same frame still reports Began.
      if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
      break;
    case Event::Kind::TouchCancel:
      if (it == touches_.end()) return;
      it->phase = TouchPhase::Canceled;
      if (primary) SetButton(0, false);
      // Returns instead of breaking because a cancel event carries no position; the line after the
      // switch would throw the pointer to 0, 0.
      return;
    default:
      if (it == touches_.end()) return;
      it->deltaPosition += e.position - it->position;
      it->position = e.position;
      it->phase = TouchPhase::Ended;
      if (primary) SetButton(0, false);
      break;
  }
  if (primary) mouse_ = e.position;
}

void Input::BeginFrame() {
  down_.fill(false);
  up_.fill(false);
  buttonDown_.fill(false);
  buttonUp_.fill(false);
  // Touches that ended last frame are gone; the rest hold still unless an event moves them.
  std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0, 0};
  }
  std::vector<Event> events;
  events.swap(pending_);
  for (const Event& e : events) {
    switch (e.kind) {
      case Event::Kind::KeyDown:
        // A repeated press of a held key does not count as a new one.
        if (!held_[static_cast<size_t>(e.code)]) down_[static_cast<size_t>(e.code)] = true;
        held_[static_cast<size_t>(e.code)] = true;
        break;
      case Event::Kind::KeyUp:
        if (held_[static_cast<size_t>(e.code)]) up_[static_cast<size_t>(e.code)] = true;
        held_[static_cast<size_t>(e.code)] = false;
        break;
      case Event::Kind::MouseDown:
        mouse_ = e.position;
        SetButton(e.code, true);
        break;
      case Event::Kind::MouseUp:
        mouse_ = e.position;
        SetButton(e.code, false);
        break;
      case Event::Kind::MouseMove:
        mouse_ = e.position;
        break;
      default:
        ApplyTouch(e);
        break;
    }
  }
}

}  // namespace pel
