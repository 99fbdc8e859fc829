/*
 * Holds the steps that the AR front-ends have in common: choosing server addresses, converting an
 * engine pose to the facade's array, applying a fix to a camera, and pausing or resetting
 * positioning. The functions keep no state of their own; they act on the facade, the settings and
 * the transform they are given or look up.
 */
#include "frontends/FrontEndShared.h"

#include <string>

#include "core/GlobalValues.h"
#include "core/PelorinSettings.h"
#include "engine/core/GameObject.h"
#include "positioning/engine/ARDebugBAR.h"
#include "positioning/engine/VPASControllerInterface.h"

namespace pel {

namespace {

/// A path on one of the test server's ports (the parts after its prefix).
std::string OnPort(int port, const char* path) { return std::to_string(port) + path; }

}  // namespace

void SetServersByMapId(VPASControllerInterface& facade) {
  const PelorinSettings& settings = PelorinSettings::Current();
  if (GlobalValues::MapID == 120) {
    // On the test server the port opens the path, so a port of 8080 gives
    // "8080/ar-vps-ui/trackframe" and the prefix has to end where a port can follow. The
    // production paths carry no port.
    const int port = settings.vpsSessionPort;
    facade.SetVpasServerDataForOpenMap(settings.vpsTestServerPrefix, OnPort(port, "/ar-vps-ui/createsession_poi_map"),
                                       OnPort(port, "/ar-vps-ui/trackframe"), OnPort(port, "/ar-vps-ui/sessiondestory"));
  } else {
    facade.SetVpasServerDataForOpenMap(settings.vpsProServerPrefix, "ar-vps-ui/createsession_poi_map",
                                       "ar-vps-ui/trackframe", "ar-vps-ui/sessiondestroy");
  }
  facade.SetVpasLogCollectorUrl(settings.vpsLogCollectorUrl);
}

void SetServersForOpenMap(VPASControllerInterface& facade, const char* destroySession) {
  const PelorinSettings& settings = PelorinSettings::Current();
  const int port = settings.vpsSessionPort;
  facade.SetVpasServerDataForOpenMap(settings.vpsTestServerPrefix, OnPort(settings.vpsMapIdPort, "/vpas/resourcepoiid"),
                                     OnPort(port, "/ar-vps-ui/createlocatesession"), OnPort(port, "/ar-vps-ui/getlocation"),
                                     OnPort(port, "/ar-vps-ui/trackframe"), OnPort(port, destroySession));
  facade.SetVpasLogCollectorUrl(settings.vpsLogCollectorUrl);
}

// Mirroring on both sides changes handedness while keeping a rotation a rotation: entries with
// exactly one z index change sign, and a translation of (1, 2, 3) becomes (1, 2, -3). Matrices are
// stored by column, so the first index runs fastest to list each row.
std::vector<float> TrackingPoseArray(const Mat4& pose, Mat4* flipped) {
  const Mat4 z = glm::scale(Mat4(1.0f), Vec3(1, 1, -1));
  const Mat4 g = z * pose * z;
  if (flipped) *flipped = g;
  // g[column][row]
  return {g[0][0], g[1][0], g[2][0], g[0][1], g[1][1], g[2][1], g[0][2], g[1][2], g[2][2], g[3][0], g[3][1], g[3][2]};
}

void ResetPositioning() {
  if (auto* facade = GameObject::FindObjectOfType<VPASControllerInterface>(true)) {
    facade->ResetVPAS();
  } else {
    // With no facade left in the scene, the reset goes straight to the static call.
    BaseVPASController::ResetVPAS();
  }
}

void MoveCamera(Transform& camera, const Mat4& rotation, const Vec4& translation) {
  // Normalized because rounding in the matrix can leave the quaternion slightly off unit length.
  camera.SetPositionAndRotation(Vec3(translation), glm::normalize(glm::quat_cast(Mat3(rotation))));
}

bool PauseOrResumeVPAS(VPASControllerInterface& facade, bool paused) {
  const int32_t result = paused ? facade.ResumeRequestVPASServer() : facade.PauseRequestVPASServer();
  ARDebugBAR::Log("Pause resume vpas result = " + std::to_string(result));
  return !paused;
}

}  // namespace pel
