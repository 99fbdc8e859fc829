/*
 * Stamps each event with the world's clock, keeps it and prints it, flushing so it shows at once.
 */
#include "apps/desktop/Timeline.h"

#include <cstdio>

#include "engine/core/World.h"

namespace pel::desktop {

void Timeline::Add(const std::string& event) {
  const double t = world_.time().time();
  events_.push_back({t, event});
  std::printf("[%8.2f s] %s\n", t, event.c_str());
  std::fflush(stdout);
}

}  // namespace pel::desktop
