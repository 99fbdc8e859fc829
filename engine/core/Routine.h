#pragma once
// Routines: C++20 coroutines that wait and resume on the main loop. A routine is started on a
// component (Component::StartRoutine), runs at once up to its first wait, and is resumed by the
// frame loop. It is stopped when its component's object is deactivated or destroyed, so code
// after a wait may assume its component is still alive and active.
//
//   pel::Routine Blink() {
//     co_await pel::WaitSeconds{0.5};   // first frame whose clock is >= now + 0.5 s
//     co_await pel::WaitNextFrame{};
//     pel::WaitUntil ready{[this] { return loaded; }};
//     co_await ready;
//     pel::Routine other = OtherRoutine(url);
//     co_await other;                   // runs it as a routine and waits for its end
//   }
//
// GCC 12 destroys the temporaries of a co_await expression twice, so anything with a destructor
// (a lambda with captures, a std::function, a routine and its arguments, a handle) must be a
// named local before it is awaited. The awaitables that own such things can only be awaited as
// named locals; the plain waits (seconds, next frame, end of frame) are safe as temporaries.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>

namespace pel {

class Component;
class World;
struct RoutineState;

/// Resume in the first frame whose clock is at least this many seconds after the wait began.
struct WaitSeconds {
  double seconds = 0;
};
/// Resume in the next frame.
struct WaitNextFrame {};
/// Resume at the end of this frame, after rendering and before deferred destroys.
struct WaitEndOfFrame {};
/// Resume as soon as the condition holds: checked at once, then once per frame.
struct WaitUntil {
  std::function<bool()> condition;
};

/// Names a started routine; stays valid (and harmless) after the routine ends.
class RoutineHandle {
 public:
  RoutineHandle() = default;
  explicit RoutineHandle(std::weak_ptr<RoutineState> state) : state_(std::move(state)) {}
  /// True while the routine has neither finished nor been stopped.
  bool IsRunning() const;
  const std::weak_ptr<RoutineState>& state() const { return state_; }

 private:
  std::weak_ptr<RoutineState> state_;
};

struct WaitRoutine {
  RoutineHandle routine;
};

/// What a routine is waiting for; owned by the scheduler.
struct RoutineState {
  enum class Wait { None, Seconds, NextFrame, EndOfFrame, Until, Routine };
  std::coroutine_handle<> handle;
  Component* owner = nullptr;
  Wait wait = Wait::None;
  int64_t resumeAtMicros = 0;
  uint64_t waitFrame = 0;
  std::function<bool()> condition;
  std::weak_ptr<RoutineState> other;
  bool running = false;
  bool finished = false;
  bool stopRequested = false;
};

class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct Awaiter {
    RoutineState* state;
    bool ready;
    bool await_ready() const noexcept { return ready; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
  };

  struct promise_type {
    RoutineState* state = nullptr;
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
    Awaiter await_transform(WaitSeconds wait);
    Awaiter await_transform(WaitNextFrame wait);
    Awaiter await_transform(WaitEndOfFrame wait);
    Awaiter await_transform(WaitUntil& wait);
    Awaiter await_transform(WaitRoutine& wait);
    Awaiter await_transform(RoutineHandle& handle);
    Awaiter await_transform(Routine& nested);
    // Temporaries of these are destroyed twice by GCC 12: await a named local instead.
    Awaiter await_transform(WaitUntil&& wait) = delete;
    Awaiter await_transform(WaitRoutine&& wait) = delete;
    Awaiter await_transform(RoutineHandle&& handle) = delete;
    Awaiter await_transform(Routine&& nested) = delete;
  };

  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&&) = delete;
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }
  /// Hands the coroutine to the scheduler.
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  Handle handle_;
};

}  // namespace pel
