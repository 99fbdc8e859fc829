/*
 * Fills the request holder's two records with starting values and sends copies of them through
 * VPASBundleData, passing the answer to the callback if one is set. Both the immediate and the
 * coroutine entry end in Request, which takes the session from GlobalDataBundles at the moment of
 * sending. The records hold raw pointers to this object's strings and to one malloc'ed pose
 * buffer, so the object must outlive their use.
 */
#include "positioning/client/VPASBundleDataController.h"

#include <cstdlib>
#include <cstring>

#include "positioning/engine/ARDebugBAR.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/client/VPASBundleData.h"
#include "positioning/engine/VPASNumbers.h"

namespace pel {

bool VPASBundleDataController::InitDataBundle(int32_t width, int32_t height) {
  // Must come before the reset below, which overwrites the holder's pointer to the old buffer. On
  // a first call the pointer is null and free does nothing.
  std::free(VPSRequestData.CameraPose);
  VPSRequestData = VPASRequestData{};
  DeviceData = ::DeviceData{};
  mRawWidth = width;
  mRawHeight = height;
  mSession = GlobalDataBundles::gSessionId;
  const auto& k = GlobalDataBundles::gCameraIntrinsics;
  ARDebugBAR::Log("GlobalDataBundles.CameraIntrinsics = " + VPASNumber(k[0]) + ":" + VPASNumber(k[2]));
  VPSRequestData.CameraPose = static_cast<float*>(std::malloc(sizeof mCameraPose));
  if (VPSRequestData.CameraPose) std::memcpy(VPSRequestData.CameraPose, mCameraPose.data(), sizeof mCameraPose);
  VPSRequestData.MethodType = 1;
  VPSRequestData.TrackerType = 1;
  VPSRequestData.FrameId = 0;
  VPSRequestData.Timestamp = static_cast<double>(GlobalDataBundles::GetTimeStamp(false));
  VPSRequestData.TrackerStatus = 1;
  VPSRequestData.FrameChannels = 1;
  VPSRequestData.RequestCorrespondence = 0;
  VPSRequestData.FrameWidth = mRawWidth;
  VPSRequestData.FrameHeight = mRawHeight;
  if (World::Get().application().platform() == RuntimePlatform::IPhonePlayer) {
    mPhoneType = GlobalDataBundles::GetDeviceTypeName();
  }
  // These pointers borrow the members' text, so changing one of the strings later calls for
  // setting its pointer again.
  DeviceData.PhoneType = mPhoneType.c_str();
  DeviceData.Session = mSession.c_str();
  DeviceData.UserId = mUserId.c_str();
  DeviceData.Version = mVersion.c_str();
  return true;
}

void VPASBundleDataController::Request(VPASRequestData request, ::DeviceData device) {
  // The session text must outlive the library call.
  const std::string session = GlobalDataBundles::gSessionId;
  device.Session = session.c_str();
  VPASBundleData* exchange = VPASBundleData::Instance();
  if (!exchange) return;
  const ParsedVPSPbData parsed = exchange->PBEncode(request, device);
  if (mVpasCallback) mVpasCallback->OnVPASCallback(parsed);
}

void VPASBundleDataController::RequestVPASDataSync(const VPASRequestData& vpsRequestData, const ::DeviceData& deviceData) {
  Request(vpsRequestData, deviceData);
}

Routine VPASBundleDataController::RequestVPASData(VPASRequestData vpsRequestData, ::DeviceData deviceData) {
  // Both records are by-value parameters and so survive the wait in the coroutine's frame; the
  // buffers and texts they point to are not copied.
  WaitUntil ready{[this] { return CheckInitSuccess(); }};
  co_await ready;
  Request(vpsRequestData, deviceData);
}

void VPASBundleDataController::OnDestroy() {
  ARSingleton<VPASBundleDataController>::OnDestroy();
  std::free(VPSRequestData.CameraPose);
  VPSRequestData.CameraPose = nullptr;
}

}  // namespace pel
