/*
 * Copies the framework camera's pose onto its object; without a device or outside tracking, the
 * object keeps its last pose.
 */
#include "engine/ar/ARPoseDriver.h"

#include "engine/ar/ARDevices.h"
#include "engine/core/World.h"

namespace pel {

void ARPoseDriver::LateUpdate() {
  ARFrameworkDevice* device = ARDevices::Of(World::Get()).framework;
  if (!device || device->sessionState() != ARFrameworkDevice::kSessionTracking) return;
  const ARPose pose = device->cameraPose();
  transform().SetPositionAndRotation(pose.position, pose.rotation);
}

}  // namespace pel
