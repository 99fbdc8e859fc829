#pragma once
// What a scenario step names: a content item by its name in the scene list (its sceneDesc, blanks
// at either end ignored), any object by its engine name, or "ITEM/NAME", an object inside an item.
#include <string>

#include "apps/desktop/ScenarioSteps.h"
#include "engine/core/GameObject.h"

namespace pel::desktop {

struct NamedObject {
  /// The newest shown object of the name (tickets come and go under one name), else the first.
  GameObject* object = nullptr;
  /// The content item `object` belongs to, or null.
  GameObject* item = nullptr;
  /// Nothing has the name yet, but it is a copy of an object that is there ("X(Clone)").
  bool pending = false;
  /// When nothing (unknown, with the close names) or more than one thing has the name: one line.
  std::string error;
};

NamedObject FindNamed(World& world, const std::string& name);

/// What a finger on `named` touches: inside a content item named as a whole, its newest shown
/// object that takes taps (a ticket its stand has just dropped), null while none is shown;
/// otherwise the object itself.
GameObject* TapTarget(const NamedObject& named);

/// A step's wait for a named object that is not there yet or not shown (it may appear as the
/// user comes near); an unknown or ambiguous name fails at once.
class NamedWait {
 public:
  static constexpr double kSeconds = 5;
  /// Running for up to kSeconds from the first call, then Failed with `error` set.
  StepState Wait(const ScenarioContext& c, const NamedObject& named, const std::string& name, std::string& error);

 private:
  double since_ = -1;
};

}  // namespace pel::desktop
