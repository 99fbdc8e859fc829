/*
 * Runs coroutines on the main loop: a co_await that has to wait records its reason in the
 * RoutineState, and World resumes the routine once Ready finds it met. StartRoutine lists the
 * state and runs the body at once; ResumeRoutines later polls the list, in an ordinary or an
 * end-of-frame pass. From Release on, the scheduler owns the coroutine frame and destroys it when
 * the routine ends or is stopped. Finished states stay listed until SweepRoutines.
 */
#include "engine/core/Routine.h"

#include <cmath>

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace pel {

bool RoutineHandle::IsRunning() const {
  auto s = state_.lock();
  return s && !s->finished && !s->stopRequested;
}

void Routine::promise_type::unhandled_exception() {
  try {
    // Rethrows the current exception to learn its type. Once logged, the routine counts as
    // finished, so routines waiting for it go on.
    throw;
  } catch (const std::exception& e) {
    Debug::LogException(std::string("routine: ") + e.what());
  } catch (...) {
    Debug::LogException("routine: unknown exception");
  }
}

namespace {
Routine::Awaiter Suspend(RoutineState* state, RoutineState::Wait wait) {
  state->wait = wait;
  state->waitFrame = World::Get().time().frameCount();
  return {state, false};
}
}  // namespace

Routine::Awaiter Routine::promise_type::await_transform(WaitSeconds wait) {
  double seconds = wait.seconds > 0 ? wait.seconds : 0;
  // A wait of 0.5 s adds 500000 microseconds; zero or negative waits add nothing but still last
  // until a later frame.
  state->resumeAtMicros = World::Get().time().timeMicros() + std::llround(seconds * 1e6);
  return Suspend(state, RoutineState::Wait::Seconds);
}

Routine::Awaiter Routine::promise_type::await_transform(WaitNextFrame) {
  return Suspend(state, RoutineState::Wait::NextFrame);
}

Routine::Awaiter Routine::promise_type::await_transform(WaitEndOfFrame) {
  return Suspend(state, RoutineState::Wait::EndOfFrame);
}

Routine::Awaiter Routine::promise_type::await_transform(WaitUntil& wait) {
  // An empty or already true condition continues without suspending.
  if (!wait.condition || wait.condition()) return {state, true};
  state->condition = wait.condition;
  return Suspend(state, RoutineState::Wait::Until);
}

Routine::Awaiter Routine::promise_type::await_transform(RoutineHandle& handle) {
  if (!handle.IsRunning()) return {state, true};
  state->other = handle.state();
  return Suspend(state, RoutineState::Wait::Routine);
}

Routine::Awaiter Routine::promise_type::await_transform(WaitRoutine& wait) { return await_transform(wait.routine); }

Routine::Awaiter Routine::promise_type::await_transform(Routine& nested) {
  // The nested routine gets the same owner and runs up to its first wait here. If it ends at once
  // or is refused, its handle is not running and the outer routine carries on.
  RoutineHandle started = World::Get().StartRoutine(*state->owner, std::move(nested));
  return await_transform(started);
}

// ---- the scheduler ---------------------------------------------------------------------

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
  Routine::Handle handle = routine.Release();
  if (!handle) return {};
  GameObject* go = owner.owner_;
  if (!go || !go->activeInHierarchy_ || go->destroyPending_ || owner.destroyed_) {
    Debug::LogError("Coroutine couldn't be started because the game object '" + (go ? go->name() : std::string()) +
                    "' is inactive!");
    handle.destroy();
    return {};
  }
  auto state = std::make_shared<RoutineState>();
  state->handle = handle;
  state->owner = &owner;
  // Must be set before Resume, since the first co_await writes its wait through this pointer.
  handle.promise().state = state.get();
  routines_.push_back(state);
  Resume(*state);
  return RoutineHandle(state);
}

void World::Resume(RoutineState& state) {
  state.wait = RoutineState::Wait::None;
  // Cleared before resuming, because the body may store a new condition at its next wait.
  state.condition = nullptr;
  state.running = true;
  state.handle.resume();
  state.running = false;
  if (!state.handle.done() && !state.stopRequested) return;
  // Set before the frame is destroyed, so a Stop reached from a local's destructor returns early.
  state.finished = true;
  state.handle.destroy();
  state.handle = {};
  // Routines waiting for this one go on in the same frame.
  auto snapshot = routines_;
  // Walks a copy, as a resumed routine may start others and grow routines_.
  for (const auto& waiter : snapshot) {
    if (waiter->wait == RoutineState::Wait::Routine && !waiter->running && !waiter->finished &&
        waiter->other.lock().get() == &state) {
      Resume(*waiter);
    }
  }
}

void World::Stop(RoutineState& state) {
  if (state.finished) return;
  if (state.running) {
    // A routine stopping itself ends at its next wait.
    state.stopRequested = true;
    return;
  }
  // Waiters are not resumed here; the next ordinary pass finds this state finished and lets them
  // go on.
  state.finished = true;
  state.handle.destroy();
  state.handle = {};
}

void World::StopRoutine(const RoutineHandle& handle) {
  if (auto state = handle.state().lock()) Stop(*state);
}

void World::StopRoutinesOf(const Component& owner) {
  auto snapshot = routines_;
  for (const auto& state : snapshot) {
    if (state->owner == &owner) Stop(*state);
  }
}

bool World::Ready(const RoutineState& state, bool endOfFrame) const {
  using Wait = RoutineState::Wait;
  if (state.wait == Wait::EndOfFrame) return endOfFrame;
  if (endOfFrame || state.wait == Wait::None) return false;
  const bool laterFrame = time_.frameCount() > state.waitFrame;
  switch (state.wait) {
    case Wait::Seconds: return laterFrame && time_.timeMicros() >= state.resumeAtMicros;
    case Wait::NextFrame: return laterFrame;
    case Wait::Until: {
      if (!laterFrame) return false;
      bool met = false;
      try {
        met = state.condition();
      } catch (const std::exception& e) {
        Debug::LogException(std::string("routine condition: ") + e.what());
      } catch (...) {
        Debug::LogException("routine condition: unknown exception");
      }
      // A condition that threw counts as not met and is tried again next frame.
      return met;
    }
    case Wait::Routine: {
      auto other = state.other.lock();
      return !other || other->finished;
    }
    default: return false;
  }
}

void World::ResumeRoutines(bool endOfFrame) {
  // Routines started during this pass are not in the copy, so the pass does not poll them.
  auto snapshot = routines_;
  for (const auto& state : snapshot) {
    if (!state->finished && !state->running && Ready(*state, endOfFrame)) Resume(*state);
  }
}

void World::SweepRoutines() {
  std::erase_if(routines_, [](const auto& s) { return s->finished; });
}

}  // namespace pel
