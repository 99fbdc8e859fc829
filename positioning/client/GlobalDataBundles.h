#pragma once
// The positioning package's whole configuration and run state, and its small static helpers.
// Main thread only; every reader and writer uses the fields directly.
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "positioning/client/VPASEnums.h"
#include "positioning/client/VPASState.h"

namespace pel {

class Camera;

struct GlobalDataBundles {
  static int32_t gAppId;
  static int32_t gMapId;
  static int32_t gPoiId;
  static std::string gSessionId;
  static float sFar;
  static float sNear;
  static int32_t gAdjustWidth;
  static int32_t gAdjustHeight;
  static Ref<Camera> sARContentCamera;
  static std::string gPhoneType;
  static std::string gUserId;
  static std::string gVersionId;
  static int32_t gRequestVPASTimeInterval;
  static Mat4 gInvertYM;
  static bool gIsMockVideo;
  static std::vector<Mat4> gAllMockVioPoses;
  static VPASState gVPASState;
  static bool gUseCustomCameraIntrinsics;
  static bool gIfCreateSessionSuccess;
  static bool gServerReturnSuccess;
  static bool gFirstTimeSend;
  static bool gUseRealCamera;
  static bool gIsDebug;
  static bool gWithVO;
  static VPASMode gVpasMode;
  static TrackingType gTrackerType;
  static BackgroundMode gBackgroundMode;
  static CameraMode gCameraMode;
  static ScreenOrientation gScreenOrientation;
  static Version gVersion;
  static double gLng;
  static double gLat;
  static std::vector<std::string> gAllLocMapSessionIds;
  /// K row by row: K[0] fx, K[2] cx, K[4] fy, K[5] cy.
  static std::array<float, 9> gCameraIntrinsics;
  static std::string gVpasTrackFrameUrl;
  static std::string gVpasGetLocationUrl;
  static std::string gVpasCreateSessionUrl;
  static std::string gVpasDestroySessionUrl;
  static std::string gVpasGenMapIdUrl;
  static std::string gVpasGetCameraIntrinsicsUrl;
  static std::string gVpasUploadErrorCodeUrl;

  /// The camera of the scene object "ARContentCamera", cached once found; none until it exists.
  static Camera* ARContentCamera();
  /// Now (UTC) since 1970: whole seconds when `bflag`, else whole milliseconds (rounded).
  static int64_t GetTimeStamp(bool bflag);
  /// One matrix per line: two leading values, the rotation row by row, the translation; lines
  /// of 13 pieces or fewer give the identity. nullopt (logged) when the file cannot be read or
  /// a piece used is not a decimal number.
  static std::optional<std::vector<Mat4>> ReadPoseInFile(const std::string& filePath);
  /// The host's external storage directory.
  static std::string GetAndroidSDCardPath();
  /// A short toast through the host's current activity; nothing without one.
  static void ShowAndroidToastMessage(const std::string& message);
  /// The table name of the platform's device model, "Unknown" when it is not in the table.
  static std::string GetDeviceTypeName();
  static std::map<std::string, std::string> GenerateIphoneDeviceModel();
};

}  // namespace pel
