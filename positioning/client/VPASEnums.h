#pragma once
// The mode switches of the positioning package, all 32-bit.
#include <cstdint>

namespace pel {

enum class VPASMode : int32_t { WithTracking = 0, OnlyLoc = 1, Map = 2 };
enum class TrackingType : int32_t { ARKit = 0, ARCore = 1, AREngine = 2 };
enum class BackgroundMode : int32_t { WithBackground = 0, WithoutBackground = 1 };
enum class CameraMode : int32_t { WithDeviceCamera = 0, NoDeviceCamera = 1 };
enum class ScreenOrientation : int32_t { Landscape = 0, Portrait = 1 };
enum class Version : int32_t { Open = 0, Map = 1 };

}  // namespace pel
