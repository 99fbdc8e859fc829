#pragma once
// The one random source of the main loop. Seeded from the clock at start; tests and scripted
// runs seed it to replay a run.
#include <cstdint>

namespace pel {

class Random {
 public:
  static void InitState(uint32_t seed);
  /// Uniform in [min, max].
  static float Range(float min, float max);
  /// Uniform whole number in [min, maxExclusive); min when the range is empty.
  static int Range(int min, int maxExclusive);
};

}  // namespace pel
