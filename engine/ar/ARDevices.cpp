/*
 * Keeps session listeners by id and finds the devices installed in a world.
 */
#include "engine/ar/ARDevices.h"

#include "engine/core/World.h"

namespace pel {

int ARFrameworkDevice::AddSessionStateListener(std::function<void(int)> listener) {
  listeners_[nextListener_] = std::move(listener);
  return nextListener_++;
}

void ARFrameworkDevice::RemoveSessionStateListener(int id) { listeners_.erase(id); }

void ARFrameworkDevice::NotifySessionState(int state) {
  // Iterates over a copy, so a listener may add or remove listeners while being called.
  const auto listeners = listeners_;
  for (const auto& [id, listener] : listeners) {
    if (listener) listener(state);
  }
}

ARDevices& ARDevices::Of(World& world) { return world.Service<ARDevices>(); }

}  // namespace pel
