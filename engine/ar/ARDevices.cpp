/*
 * Names session states, passes state changes to listeners kept by id, and finds a world's device
 * record.
 */
#include "engine/ar/ARDevices.h"

#include <iterator>

#include "engine/core/World.h"

namespace pel {

std::string ARFrameworkDevice::SessionStateName(int state) {
  static const char* const kNames[] = {"none", "unsupported", "checking availability", "needs install",
                                       "installing", "ready", "initializing", "tracking"};
  if (state < 0 || state >= static_cast<int>(std::size(kNames))) return "unknown (" + std::to_string(state) + ")";
  return kNames[state];
}

// Ids count up from 1 and are not reused after a removal.
int ARFrameworkDevice::AddSessionStateListener(std::function<void(int)> listener) {
  listeners_[nextListener_] = std::move(listener);
  return nextListener_++;
}

void ARFrameworkDevice::RemoveSessionStateListener(int id) { listeners_.erase(id); }

void ARFrameworkDevice::NotifySessionState(int state) {
  // Looping over a copy lets a listener add or remove listeners; one removed meanwhile still hears
  // this state.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    if (listener) listener(state);
  }
}

ARDevices& ARDevices::Of(World& world) { return world.Service<ARDevices>(); }

}  // namespace pel
