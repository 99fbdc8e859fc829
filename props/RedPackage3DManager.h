#pragma once
// The full-screen red packet of an AR scene and the red packet prop the user stands at.
#include "engine/core/GameObject.h"

namespace pel {

class RedPackage3D;
class RedPackageController;

class RedPackage3DManager : public Behaviour<RedPackage3DManager> {
 public:
  /// The manager of the current scene, or null.
  static RedPackage3DManager* Instance();
  /// Builds the manager and the full-screen packet in front of `camera`, hidden.
  static RedPackage3DManager* Create(GameObject& camera);

  Ref<RedPackage3D> m_RedPackage3D;
  Ref<RedPackageController> m_RedPackageController;

  void Awake() override;
  void OnDestroy() override;
  /// The main panel's red packet button: the packet appears, closed.
  void ShowRedPackage();
  /// Remembers the prop; its picture goes on the packet's coupon (the first loaded one stays).
  void SetCurrentRedPackage(RedPackageController* redPackage);
  /// The opened packet is tapped: the prop goes away for good, the packet hides, the grant is sent.
  void GainCoupon();
};

}  // namespace pel
