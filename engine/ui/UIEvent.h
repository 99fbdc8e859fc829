#pragma once
// Listener lists of the widgets (a button's clicks, a slider's value changes).
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Guarded.h"

namespace pel {

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  UIEvent() = default;
  /// Listeners are runtime state, so a copy (as Instantiate makes) starts without any.
  UIEvent(const UIEvent& /*other*/) {}
  UIEvent& operator=(const UIEvent&) = delete;

  /// Adds `listener` after the others; returns an id for RemoveListener.
  int AddListener(Listener listener) {
    listeners_.push_back({nextId_, std::move(listener)});
    return nextId_++;
  }
  /// Removes the listener with this id; an unknown id changes nothing.
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
  }
  void RemoveAllListeners() { listeners_.clear(); }

  /// Calls the listeners present at the start, in the order added. One that throws is logged and
  /// the others still run.
  void Invoke(Args... args) const {
    auto snapshot = listeners_;
    for (const auto& entry : snapshot) {
      if (entry.listener) Guarded("UI event listener", [&] { entry.listener(args...); });
    }
  }

 private:
  struct Entry {
    int id;
    Listener listener;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

}  // namespace pel
