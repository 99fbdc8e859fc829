#pragma once
// The request holder: the frame request and device record the engine fills every frame.
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Routine.h"
#include "positioning/client/ARSingleton.h"
#include "vpasplugin/vpasplugin.h"

namespace pel {

class VPASBundleDataController : public ARSingleton<VPASBundleDataController> {
 public:
  class IVPASCallback {
   public:
    virtual ~IVPASCallback() = default;
    virtual void OnVPASCallback(const ParsedVPSPbData& parsedVPAS) = 0;
  };

  void SetVPASCallback(std::shared_ptr<IVPASCallback> vpasCallback) { mVpasCallback = std::move(vpasCallback); }
  /// Prepares both records; CameraPose becomes a buffer of 12 floats from std::malloc, which the
  /// engine frees with std::free (clearing the pointer). Returns true.
  bool InitDataBundle(int32_t width, int32_t height);
  bool CheckInitSuccess() const { return true; }
  /// Copies the records, sets the device's session to gSessionId, encodes and posts them, and
  /// hands the previous exchange's answer to the callback.
  void RequestVPASDataSync(const VPASRequestData& vpsRequestData, const ::DeviceData& deviceData);
  /// The same once CheckInitSuccess holds.
  Routine RequestVPASData(VPASRequestData vpsRequestData, ::DeviceData deviceData);

  void OnDestroy() override;

  std::array<float, 5> mCameraDistort{};
  std::array<float, 12> mCameraPose{};
  std::array<float, 12> mImu{};
  std::array<int32_t, 5> mPointIndices{};
  std::array<float, 10> mPoints2d{};
  std::array<float, 15> mPoints3d{};
  std::string mPhoneType = "Android";
  std::string mSession = "11111";
  std::string mUserId = "10101";
  std::array<float, 3> mGps{};
  std::array<float, 3> mGravityDirection{};
  std::string mVersion = "1.9";
  int32_t mRawWidth = 1280;
  int32_t mRawHeight = 720;
  VPASRequestData VPSRequestData{};
  ::DeviceData DeviceData{};
  std::shared_ptr<IVPASCallback> mVpasCallback;

 private:
  void Request(VPASRequestData request, ::DeviceData device);
};

}  // namespace pel
