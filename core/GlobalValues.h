#pragma once
// The positioning map and point-of-interest ids of the open floor, read by the AR front-ends
// when they start positioning.
namespace pel {

struct GlobalValues {
  static inline int MapID = 163;
  static inline int PoiID = 109;
};

}  // namespace pel
