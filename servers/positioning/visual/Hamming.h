#pragma once
// Distances between 256-bit binary descriptors.
#include <cstdint>
#include <cstring>

namespace pel::vps_server {

/// Bits that differ between two 32-byte descriptors.
inline int Hamming(const uint8_t* a, const uint8_t* b) {
  int bits = 0;
  for (int i = 0; i < 32; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    bits += __builtin_popcountll(x ^ y);
  }
  return bits;
}

}  // namespace pel::vps_server
