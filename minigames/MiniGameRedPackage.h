#pragma once
// One falling packet of the rain; it carries a coupon id, or -1 for none.
#include "engine/core/Component.h"

namespace pel {

class MiniGameRedPackage : public Behaviour<MiniGameRedPackage> {
 public:
  static constexpr const char* kTag = "RedPackage";
  /// Seconds a packet falls before it goes.
  static constexpr double kLifetime = 3.5;

  int couponId = -1;
  int sceneId = -1;
  /// Used by nothing.
  int addTime = 0;

  /// Stores the ids, turns and scales the packet at random and ends it after its lifetime.
  void Init(int coupon, int scene);
  void OnDisable() override;
};

}  // namespace pel
