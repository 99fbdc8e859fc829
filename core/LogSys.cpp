/*
 * Connects at most one logger to the platform log through a single listener. The logger and its
 * listener id share one mutex, and id 0 means that no listener is registered.
 */
#include "core/LogSys.h"

#include <mutex>

namespace pel {
namespace {

struct Installed {
  std::mutex mutex;
  std::shared_ptr<ILogger> logger;
  int listenerId = 0;
};

Installed& State() {
  static Installed state;
  return state;
}

}  // namespace

void LogSys::Init(std::shared_ptr<ILogger> logger, bool isOpen) {
  Init(isOpen);
  // The old listener must go first: it is tied to the previous logger, and Enable does nothing
  // while one is registered.
  Disable();
  {
    // This inner scope releases the mutex before Enable locks it again.
    std::lock_guard lock(State().mutex);
    State().logger = std::move(logger);
  }
  Enable();
}

void LogSys::Init(bool isOpen) { Debug::SetEnabled(isOpen); }

void LogSys::Enable() {
  std::lock_guard lock(State().mutex);
  if (!State().logger || State().listenerId != 0) return;
  // The listener holds only a weak pointer, so it does not keep a replaced logger alive.
  std::weak_ptr<ILogger> weak = State().logger;
  State().listenerId = Debug::AddListener([weak](const std::string& message, const std::string& stack, LogType type) {
    if (auto logger = weak.lock()) logger->Log(message, stack, type);
  });
}

void LogSys::Disable() {
  std::lock_guard lock(State().mutex);
  if (State().listenerId == 0) return;
  Debug::RemoveListener(State().listenerId);
  State().listenerId = 0;
}

void LogSys::Filter(LogType logType) { Debug::SetFilter(logType); }

std::shared_ptr<ILogger> LogSys::Logger() {
  std::lock_guard lock(State().mutex);
  return State().logger;
}

bool LogSys::IsOpen() { return Debug::IsEnabled(); }

}  // namespace pel
