/*
 * Plays named states by time alone. Each Update first lets a pending trigger change the state,
 * then adds the frame's scaled time and handles the clip's end. Play, triggers, enabling and the
 * follow-up state all go through Enter, which restarts the clock.
 */
#include "engine/anim/Animator.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace pel {

const AnimatorState* Animator::Find(const std::string& name) const {
  for (const auto& s : states) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

bool Animator::HasState(const std::string& state) const { return Find(state) != nullptr; }

const std::string& Animator::Current() const {
  if (current_.empty() && Find(defaultState)) current_ = defaultState;
  return current_;
}

void Animator::Enter(const std::string& name) {
  current_ = name;
  elapsedMicros_ = 0;
  ended_ = false;
}

void Animator::Play(const std::string& state) {
  if (!Find(state)) {
    Debug::LogWarning("Animator.Play: state '" + state + "' could not be found on " + gameObject()->name());
    return;
  }
  Enter(state);
}

void Animator::SetTrigger(const std::string& trigger) { triggers_.insert(trigger); }
void Animator::ResetTrigger(const std::string& trigger) { triggers_.erase(trigger); }

std::string Animator::currentStateName(int layer) const { return layer == 0 ? Current() : std::string(); }

float Animator::normalizedTime() const {
  const AnimatorState* s = Find(Current());
  return s && s->length > 0 ? static_cast<float>(static_cast<double>(elapsedMicros_) / 1e6 / s->length) : 0;
}

void Animator::OnEnable() {
  if (Find(defaultState)) {
    Enter(defaultState);
  } else {
    current_.clear();
  }
}

void Animator::ApplyTriggers() {
  for (const auto& t : transitions) {
    if (!t.from.empty() && t.from != Current()) continue;
    // A trigger without a fitting transition stays set for later frames. At most one transition is
    // taken per update, the first match in list order.
    if (!triggers_.count(t.trigger) || !Find(t.to)) continue;
    triggers_.erase(t.trigger);
    Enter(t.to);
    return;
  }
}

void Animator::Update() {
  ApplyTriggers();
  const AnimatorState* s = Find(Current());
  if (!s || ended_) return;
  elapsedMicros_ += std::llround(static_cast<double>(World::Get().time().deltaMicros()) * speed);
  const int64_t length = std::llround(static_cast<double>(s->length) * 1e6);
  if (length <= 0 || elapsedMicros_ < length) return;
  if (s->loop) {
    // Keeps the overshoot so loops do not drift: with a 1 s clip, 1,016,000 µs becomes 16,000.
    elapsedMicros_ %= length;
    return;
  }
  ended_ = true;
  // Copied first, because deactivating the object may run code that changes the state list and
  // invalidates the pointer.
  std::string next = s->next;
  if (s->endAction == ClipEndAction::DeactivateObject) gameObject()->SetActive(false);
  if (!next.empty() && Find(next)) Enter(next);
}

}  // namespace pel
