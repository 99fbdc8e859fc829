/*
 * Forwards a component's requests to the world: enabling goes to its owner's world, routines to
 * the current one.
 */
#include "engine/core/Component.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace pel {

Transform& Component::transform() const { return owner_->transform(); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // Outside a world only the flag changes.
  if (owner_ && owner_->world_) owner_->world_->Sync(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) { return World::Get().StartRoutine(*this, std::move(routine)); }

void Component::StopRoutine(const RoutineHandle& handle) { World::Get().StopRoutine(handle); }

void Component::StopAllRoutines() { World::Get().StopRoutinesOf(*this); }

namespace {
// Parameters are taken by value so that the coroutine frame keeps `action` alive during the wait.
Routine Delayed(double seconds, std::function<void()> action) {
  co_await WaitSeconds{seconds};
  if (action) action();
}
}  // namespace

RoutineHandle Component::CallLater(double seconds, std::function<void()> action) {
  return StartRoutine(Delayed(seconds, std::move(action)));
}

}  // namespace pel
