/*
 * Sends log lines to one printer and then to the listeners, in the order they were added. The
 * logging calls all end in Write, which filters the line and takes its snapshot under the mutex,
 * then calls out with the mutex released. Settings live in one shared state that the other methods
 * change under the same mutex, so lines may come from several threads at once.
 */
#include "engine/core/Debug.h"

#include <atomic>
#include <memory>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

namespace pel {
namespace {

using Printer = std::function<void(LogType, const std::string&)>;
using Listeners = std::vector<std::pair<int, Debug::Listener>>;

/// Listeners and printer are replaced whole, never changed in place, so a line takes a snapshot
/// of them without copying either.
struct LogState {
  std::mutex mutex;
  bool enabled = true;
  LogType filter = LogType::Exception;
  int nextId = 1;
  std::shared_ptr<const Listeners> listeners = std::make_shared<Listeners>();
  std::shared_ptr<const Printer> printer = std::make_shared<Printer>([](LogType type, const std::string& line) {
    std::fprintf(stderr, "[%s] %s\n", LogTypeName(type), line.c_str());
  });
};

LogState& State() {
  // Built on first use, so logging works even from the constructors of other static objects.
  static LogState state;
  return state;
}

bool Passes(LogType type, LogType filter) {
  // Exceptions pass whatever the filter; other types are compared by their enum values, so the
  // order of LogType decides what is let through.
  return type == LogType::Exception || static_cast<int>(type) <= static_cast<int>(filter);
}

}  // namespace

const char* LogTypeName(LogType type) {
  switch (type) {
    case LogType::Error: return "Error";
    case LogType::Assert: return "Assert";
    case LogType::Warning: return "Warning";
    case LogType::Log: return "Log";
    case LogType::Exception: return "Exception";
  }
  return "Log";
}

void Debug::Write(LogType type, const std::string& message, const std::string& stackTrace) {
  std::shared_ptr<const Listeners> listeners;
  std::shared_ptr<const Printer> printer;
  {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    // Switching the log off silences exceptions too, unlike the filter.
    if (!s.enabled || !Passes(type, s.filter)) return;
    listeners = s.listeners;
    printer = s.printer;
  }
  try {
    // An empty printer is allowed and prints nothing, while listeners still get the line.
    if (*printer) (*printer)(type, message);
  } catch (...) {
  }
  // The mutex is not recursive, so calling out unlocked is what lets a listener log, or add and
  // remove listeners, without deadlock. In return, a listener removed during this loop may still
  // get the current line.
  for (auto& entry : *listeners) {
    try {
      entry.second(message, stackTrace, type);
    } catch (...) {
      // A broken listener must not take the log down with it.
    }
  }
}

void Debug::Log(const std::string& message) { Write(LogType::Log, message); }
void Debug::LogWarning(const std::string& message) { Write(LogType::Warning, message); }
void Debug::LogError(const std::string& message) { Write(LogType::Error, message); }
void Debug::LogAssert(const std::string& message) { Write(LogType::Assert, message); }
void Debug::LogException(const std::string& message, const std::string& stackTrace) {
  Write(LogType::Exception, message, stackTrace);
}

void Debug::SetEnabled(bool on) {
  std::lock_guard lock(State().mutex);
  State().enabled = on;
}

bool Debug::IsEnabled() {
  std::lock_guard lock(State().mutex);
  return State().enabled;
}

void Debug::SetFilter(LogType lowest) {
  std::lock_guard lock(State().mutex);
  State().filter = lowest;
}

LogType Debug::Filter() {
  std::lock_guard lock(State().mutex);
  return State().filter;
}

int Debug::AddListener(Listener listener) {
  std::lock_guard lock(State().mutex);
  int id = State().nextId++;
  // A copy is extended and swapped in: a line being written to two listeners finishes with those
  // two, and the third hears the next one.
  auto listeners = std::make_shared<Listeners>(*State().listeners);
  listeners->emplace_back(id, std::move(listener));
  State().listeners = std::move(listeners);
  return id;
}

void Debug::RemoveListener(int id) {
  std::lock_guard lock(State().mutex);
  auto listeners = std::make_shared<Listeners>(*State().listeners);
  // Ids count up from 1 and are not handed out again, so a stale or unknown id removes nothing.
  std::erase_if(*listeners, [id](const auto& e) { return e.first == id; });
  State().listeners = std::move(listeners);
}

void Debug::SetPrinter(std::function<void(LogType, const std::string&)> printer) {
  std::lock_guard lock(State().mutex);
  State().printer = std::make_shared<const Printer>(std::move(printer));
}

}  // namespace pel
