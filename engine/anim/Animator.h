#pragma once
// Animation players: named states entered by Play or by triggers, clips with a length and an
// action at their end. Only timing is modelled; there are no curves.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace pel {

enum class ClipEndAction { None, DeactivateObject };

struct AnimatorState {
  std::string name;
  /// Clip length in seconds; 0 means the state never ends by itself.
  float length = 0;
  bool loop = false;
  ClipEndAction endAction = ClipEndAction::None;
  /// State entered when the clip ends (empty: stay).
  std::string next;
};

/// Firing `trigger` while in `from` (empty: any state) enters `to`.
struct AnimatorTransition {
  std::string from;
  std::string trigger;
  std::string to;
};

class Animator : public Behaviour<Animator> {
 public:
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> transitions;
  /// Entered whenever the player is enabled (as its object becomes active).
  std::string defaultState;
  float speed = 1;

  /// Enters `state` at its start, at once; an unknown name logs a warning and changes nothing.
  void Play(const std::string& state);
  /// Sets a trigger; it stays set until a transition from the current state uses it.
  void SetTrigger(const std::string& trigger);
  void ResetTrigger(const std::string& trigger);
  bool HasState(const std::string& state) const;
  /// Name of the current state; only layer 0 exists, other layers read as "".
  std::string currentStateName(int layer = 0) const;
  bool IsInState(const std::string& state, int layer = 0) const { return currentStateName(layer) == state; }
  /// Time in the current state divided by its length (0 for endless states).
  float normalizedTime() const;

  void OnEnable() override;
  void Update() override;

 private:
  const AnimatorState* Find(const std::string& name) const;
  void Enter(const std::string& name);
  void ApplyTriggers();

  /// The current state, entering the default one if none was entered yet.
  const std::string& Current() const;

  mutable std::string current_;
  /// Whole microseconds in the current state, so clip ends fall on exact frames.
  int64_t elapsedMicros_ = 0;
  bool ended_ = false;
  std::set<std::string> triggers_;
};

}  // namespace pel
