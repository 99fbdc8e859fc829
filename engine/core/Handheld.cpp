/*
 * Counts vibration requests in a service of the current world; no motor is driven from this code.
 */
#include "engine/core/Handheld.h"

#include "engine/core/World.h"

namespace pel {
namespace {

struct Vibrations {
  explicit Vibrations(World&) {}
  int count = 0;
};

}  // namespace

void Handheld::Vibrate() { ++World::Get().Service<Vibrations>().count; }

int Handheld::vibrationCount() { return World::Get().Service<Vibrations>().count; }

}  // namespace pel
