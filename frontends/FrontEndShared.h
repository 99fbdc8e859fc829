#pragma once
// What the AR front-ends share: the positioning server's addresses and the pose array handed to
// the engine.
#include <vector>

#include "engine/math/Math.h"

namespace pel {

class Transform;
class VPASControllerInterface;

/// By GlobalValues::MapID: the test server for map 120, the production server otherwise; and the
/// log collector. All from the settings in force.
void SetServersByMapId(VPASControllerInterface& facade);
/// The open-map addresses of the resource-and-project variants and the log collector;
/// `destroySession` (the path after the session port, from "/") differs.
void SetServersForOpenMap(VPASControllerInterface& facade, const char* destroySession);
/// Rotation row by row, then translation, of Z * pose * Z with Z the scaling (1, 1, -1).
std::vector<float> TrackingPoseArray(const Mat4& pose, Mat4* flipped = nullptr);
/// The facade's ResetVPAS when a front-end goes. Its scene's facade may have gone first, and a
/// new one is not made for it.
void ResetPositioning();
/// Resumes positioning requests when `paused`, else pauses them, and logs the engine's answer;
/// returns the new paused state.
bool PauseOrResumeVPAS(VPASControllerInterface& facade, bool paused);
/// The camera pose (position, rotation) a fix reports, from the engine's matrix and vector.
void MoveCamera(Transform& camera, const Mat4& rotation, const Vec4& translation);

}  // namespace pel
