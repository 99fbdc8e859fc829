#pragma once
// The red packet prop: standing at it makes it the full-screen red packet's current prop and
// shows the main panel's red packet button.
#include "backend/BackendRecords.h"
#include "props/PropControllerBase.h"

namespace pel {

class RedPackageController : public PropControllerBase {
 public:
  /// Makes the tag "RedPackage" place this behaviour (instance and child named after the item),
  /// and the main panel's red packet button show the full-screen packet.
  static void Register();

  /// The content item, kept whole.
  SceneListItem m_SceneListItem;

  /// Sleeps until the user comes near.
  void Init() override;
  /// Wakes, becomes the current red packet and shows the main panel's button.
  void EnterPropArea() override;
  /// Hides the button, then sleeps.
  void ExitPropArea() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<RedPackageController>(*this); }
};

}  // namespace pel
