/*
 * Draws from one generator, created on first use and shared by both Range overloads.
 */
#include "engine/core/Random.h"

#include <chrono>
#include <random>

namespace pel {
namespace {

std::mt19937& Engine() {
  static std::mt19937 engine(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
  return engine;
}

}  // namespace

void Random::InitState(uint32_t seed) { Engine().seed(seed); }

float Random::Range(float min, float max) {
  // Written as a negation so that a NaN bound also returns min.
  if (!(max > min)) return min;
  return std::uniform_real_distribution<float>(min, max)(Engine());
}

int Random::Range(int min, int maxExclusive) {
  if (maxExclusive <= min) return min;
  // This distribution includes both ends: Range(0, 3) draws from 0 to 2.
  return std::uniform_int_distribution<int>(min, maxExclusive - 1)(Engine());
}

}  // namespace pel
