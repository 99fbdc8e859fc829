// VPASControllerForMap: the frame hand-over and the tracking step.
#include "positioning/engine/VPASControllerForMap.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/host/HostBridge.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/engine/ARDebugBAR.h"
#include "positioning/engine/ARGlobalDefs.h"
#include "positioning/engine/VPASNumbers.h"

namespace pel {
namespace {

using G = GlobalDataBundles;

bool Portrait() { return G::gScreenOrientation == ScreenOrientation::Portrait; }
// Guards the calls into the positioning library that have no meaning on other platforms; there the
// callers report a failed frame or return 0.
bool NativeCalls() { return ARGlobalDefs::IsAndroidPlatform() || ARGlobalDefs::IsDesktopBinding(); }

// One granted permission out of the three is enough to pass.
bool AnyPermission() {
  const HostBridge& host = HostOf(World::Get());
  return host.HasPermission("android.permission.READ_EXTERNAL_STORAGE") ||
         host.HasPermission("android.permission.WRITE_EXTERNAL_STORAGE") ||
         host.HasPermission("android.permission.CAMERA");
}

}  // namespace

// Keeps a pointer and not a copy, so the plane must stay valid until TrackFrame has read it. In
// portrait on Android the stored pointer is the one rotate_image returns.
void VPASControllerForMap::SetCameraImageForAlgo(uint8_t* grayImage, int32_t width, int32_t height) {
  uint8_t* plane = grayImage;
  if (Portrait() && ARGlobalDefs::IsAndroidPlatform()) {
    ARDebugBAR::Log("start rotate_image " + std::to_string(width) + ":" + std::to_string(height));
    plane = rotate_image(grayImage, width, height, 90);
  }
  mCameraReturnData.FrameDataY = plane;
}

// Takes over both planes: their bytes are copied into buffers owned by the engine and the
// originals are freed here, so they must come from malloc or be null, and the caller must not use
// them afterwards.
void VPASControllerForMap::SetCameraImage(uint8_t* yPlane, uint8_t* uvPlane, int32_t width, int32_t height) {
  const size_t n = static_cast<size_t>(width) * height;
  // A frame of another size than the first gets buffers of its own size.
  if (!mOwnedY || n != mOwnedSize) {
    // Freeing null does nothing, so the first frame and a change of size share this path.
    std::free(mOwnedY);
    std::free(mOwnedUV);
    mOwnedY = static_cast<uint8_t*>(std::malloc(n));
    // The chroma plane has half as many bytes as the gray one: 1280 x 720 gives 921600 for Y and
    // 460800 for UV.
    mOwnedUV = static_cast<uint8_t*>(std::malloc(n / 2));
    mOwnedSize = n;
  }
  if (mOwnedY && yPlane) std::memcpy(mOwnedY, yPlane, n);
  if (mOwnedUV && uvPlane) std::memcpy(mOwnedUV, uvPlane, n / 2);
  std::free(yPlane);
  std::free(uvPlane);
  mCameraReturnData.FrameDataY = mOwnedY;
  mCameraReturnData.FrameDataUV = mOwnedUV;
}

void VPASControllerForMap::TrackFrame() { Debug::LogError("Only LOC mode do not support this method"); }

// Fetches the next frame into mCameraReturnData when the library drives the camera or a video. In
// any other camera mode the caller has already supplied the image, so there is nothing to fetch. A
// frame id of -2 (end of video) or 0 makes the result false, and TrackFrame then leaves the frame
// alone.
bool VPASControllerForMap::ReadFrameSource(double timeStamp) {
  if (G::gCameraMode != CameraMode::WithDeviceCamera) return true;
  bool ended = false;
  if (ARGlobalDefs::IsAndroidPlatform()) {
    if (G::gIsMockVideo) {
      mCameraReturnData = decode_video_android();
      ARDebugBAR::Log("Run AndroidPlugins.decode_video");
      // The end can also be signalled by get_video_end while the frame id is still valid; the
      // handler is then told, and that frame is still tracked because the return value looks only
      // at the id.
      if (mCameraReturnData.FrameID == -2 || get_video_end()) {
        ARDebugBAR::Log("AndroidPlugins get video end");
        ended = true;
      }
    } else {
      mCameraReturnData = render_frame_only_loc(timeStamp);
    }
  } else if (ARGlobalDefs::IsIosPlatform()) {
    if (G::gIsMockVideo) ARDebugBAR::Log("Run IosPlugins.decode_video");
    ended = mCameraReturnData.FrameID == -2;
  } else if (ARGlobalDefs::IsDesktopBinding()) {
    mCameraReturnData = decode_video();
    ARDebugBAR::Log("Run MacOSPlugins.decode_video");
    ended = mCameraReturnData.FrameID == -2;
  }
  if (ended && VideoDecodeEventHandler) VideoDecodeEventHandler->OnVideoFinished();
  ARDebugBAR::Log("timestamp = " + VPASNumber(timeStamp) + ":" + std::to_string(mCameraReturnData.FrameID));
  return mCameraReturnData.FrameID != -2 && mCameraReturnData.FrameID != 0;
}

// Copies the current planes into two textures for the background material. It reads Width * Height
// bytes of mFrameData from Y and half as many from UV, so the planes must be at least that large.
// A missing plane becomes zeros, which keeps the texture's byte count in step with its size.
void VPASControllerForMap::DrawBackground() {
  if (G::gBackgroundMode != BackgroundMode::WithBackground || !mFrameData || !mBackgroundPlaneMaterial) return;
  const size_t n = static_cast<size_t>(mFrameData->Width) * mFrameData->Height;
  if (!mYTexture) mYTexture = std::make_shared<Texture>();
  if (!mUvTexture) mUvTexture = std::make_shared<Texture>();
  mBackgroundPlaneMaterial->SetFloat("_DrawYUV", 1);
  mYTexture->width = mFrameData->Width, mYTexture->height = mFrameData->Height;
  mUvTexture->width = mFrameData->Width / 2, mUvTexture->height = mFrameData->Height / 2;
  const uint8_t* y = mCameraReturnData.FrameDataY;
  const uint8_t* uv = mCameraReturnData.FrameDataUV;
  mYTexture->pixels = y ? std::vector<uint8_t>(y, y + n) : std::vector<uint8_t>(n);
  mUvTexture->pixels = uv ? std::vector<uint8_t>(uv, uv + n / 2) : std::vector<uint8_t>(n / 2);
  mBackgroundPlaneMaterial->SetTexture("_MainTex", mYTexture);
  mBackgroundPlaneMaterial->SetTexture("_UVTex", mUvTexture);
}

bool VPASControllerForMap::FrameWanted() {
  // The same gates as TrackFrame's: a frame it would not hand to the library needs no image.
  if (!AnyPermission() || !G::gIfCreateSessionSuccess || !mInitARSuccessfully) return false;
  // With the device camera the library fetches the image itself in ReadFrameSource, so the caller
  // need not prepare one.
  if (G::gCameraMode == CameraMode::WithDeviceCamera || sInitQuerySystemResult != 0 || !NativeCalls()) return false;
  // Asks with the same clock TrackFrame stamps its frames with; another time base would make the
  // library's pacing answer meaningless.
  return is_request_due(FrameTimeStamp()) == 1;
}

double VPASControllerForMap::FrameTimeStamp() {
  // The world's clock, which a simulated run simulates and every call in a frame agrees on: the
  // library paces its requests and gives up on answers by these stamps.
  return static_cast<double>(World::Get().time().epochMillis());
}

// One tracking step: fetch the frame, draw it, fill the shared request, call the library, convert
// its pose, check it for plausibility and tell the handler. The early returns before the library
// call leave the previous track state as it is and notify nobody.
void VPASControllerForMap::TrackFrame(const std::vector<float>& vioPose, bool useLocPose) {
  if (!AnyPermission() || !G::gIfCreateSessionSuccess) return;
  if (!mInitARSuccessfully) {
    ARDebugBAR::Log("Camera init fail!!!");
    return;
  }
  const double timeStamp = FrameTimeStamp();
  if (!ReadFrameSource(timeStamp) || !mFrameData) return;
  DrawBackground();

  VPASRequestData& request = VPASBundleDataController::Instance()->VPSRequestData;
  // Taken before the counter is raised further down, so a counter at 0 sends id 0 and leaves 1 for
  // the next frame.
  request.FrameId = mFrameData->FrameID;
  // Decoded video does not come through SetCameraImageForAlgo, so its portrait turn happens here.
  // It follows DrawBackground, which therefore shows the plane unrotated.
  if (G::gIsMockVideo && Portrait() && ARGlobalDefs::IsAndroidPlatform()) {
    ARDebugBAR::Log("start rotate_image ");
    mCameraReturnData.FrameDataY = rotate_image(mCameraReturnData.FrameDataY, mFrameData->Width, mFrameData->Height, 90);
  }
  request.Frame = mCameraReturnData.FrameDataY;
  request.Timestamp = timeStamp;

  // The default pose is kept unless exactly 12 floats came in; recorded poses, too, are looked up
  // only in that case.
  std::array<float, 12> pose = mDefaultVioPose;
  if (vioPose.size() == 12) {
    std::copy(vioPose.begin(), vioPose.end(), pose.begin());
    // Negative ids count as 0, since the id becomes an index into the pose list.
    const size_t index = static_cast<size_t>(std::max(0, mCameraReturnData.FrameID));
    if (G::gIsMockVideo && !G::gAllMockVioPoses.empty()) {
      // A frame past the end of the pose list keeps the list's last pose.
      Mat4 m = G::gAllMockVioPoses[std::min(index, G::gAllMockVioPoses.size() - 1)];
      // Multiplying on the right turns the camera about its own z axis: the new x column is the
      // old y column, and the new y column is the old x column negated.
      if (Portrait()) m = m * glm::rotate(Mat4(1.0f), glm::radians(90.0f), Vec3(0, 0, 1));
      // The matrix is indexed column first, so the first nine values are the rotation row by row
      // and the last three the translation. ConvertPose reads the library's answer the other way,
      // column by column.
      pose = {m[0][0], m[1][0], m[2][0], m[0][1], m[1][1], m[2][1], m[0][2], m[1][2], m[2][2], m[3][0], m[3][1], m[3][2]};
    }
  }
  // CameraPose is null once ReleaseUnitySDK has freed it; the library is then given the local
  // array instead.
  if (request.CameraPose) std::memcpy(request.CameraPose, pose.data(), sizeof(float) * 12);

  ++mFrameData->FrameID;
  // Allocated on first use, and again on the first frame after ReleaseUnitySDK has set it to null.
  if (!mImuPtr) mImuPtr = static_cast<float*>(std::malloc(sizeof(float) * 9));
  if (mImuPtr) std::memcpy(mImuPtr, mImu.data(), sizeof(float) * 9);

  // Reset first, so a frame for which no native call is made counts as failed and does not reuse
  // the previous frame's status.
  mVpasResult.Status = -1;
  ARDebugBAR::Log("initQuerySystemResult = " + std::to_string(sInitQuerySystemResult));
  int32_t result = -1;
  if (sInitQuerySystemResult == 0 && NativeCalls()) {
    const float* trackingPose = request.CameraPose ? request.CameraPose : pose.data();
    result = track_frame_map(mCameraReturnData.FrameDataY, timeStamp, mImuPtr, trackingPose, 0, nullptr, 1, 4);
    // The pose is fetched whatever track_frame_map returned; success is decided by this Status,
    // while result is only logged.
    mVpasResult = get_pose();
  }
  ARDebugBAR::Log("track_frame result = " + std::to_string(result) + "::" + std::to_string(mVpasResult.Status));

  // A good status is not enough: the caller must also want the located pose, and the library must
  // have delivered one.
  if (mVpasResult.Status != 0 || !useLocPose || !mVpasResult.Pose) {
    G::gVPASState.TrackState = TRACKINGSTATUS::TRACKFAILED;
    VPASTrackStatus = false;
    ARDebugBAR::Log("tracking with tracker failed!!!");
  } else {
    ARDebugBAR::Log("tracking with tracker success!!!");
    // Must come before the plausibility check, which reads the translation computed here.
    // ConvertPose also sets the success state, and a refusal below takes it back.
    ConvertPose(mVpasResult.Pose);
    // The check works in seconds of the world's clock, not in the milliseconds of timeStamp,
    // because its limit is in metres per second.
    if (!mPlausibility.Take(Vec3(CameraTranslationVec4InUnity), World::Get().time().time())) {
      G::gVPASState.TrackState = TRACKINGSTATUS::TRACKFAILED;
      VPASTrackStatus = false;
    }
  }
  if (!PASTrackEventHandler) return;
  if (VPASTrackStatus) {
    if (PASTrackEventHandler->OnVPASTrackSuccess) {
      PASTrackEventHandler->OnVPASTrackSuccess(CameraRotateMatrixInUnity, CameraTranslationVec4InUnity);
    }
  } else if (PASTrackEventHandler->OnVPASTrackFailed) {
    PASTrackEventHandler->OnVPASTrackFailed();
  }
}

// Splits the 12 values into three rotation columns and a translation, then applies the initial
// model pose and the axis change. It also marks tracking as successful, so call it only with a
// pose the library reported as good.
void VPASControllerForMap::ConvertPose(const double* p) {
  float v[12];
  for (int i = 0; i < 12; ++i) v[i] = static_cast<float>(p[i]);
  Mat4 r(1.0f);
  for (int column = 0; column < 3; ++column) r[column] = Vec4(v[column * 3], v[column * 3 + 1], v[column * 3 + 2], 0);
  VPASCameraRotateMatrix = r;
  VPASCameraTranslationVec4 = Vec4(v[9], v[10], v[11], 0);
  const Mat4& y = mInvertYM;
  // mInvertYM on both sides expresses the same rotation in the content's axes; applied on one side
  // only it would change the rotation itself.
  CameraRotateMatrixInUnity = y * r * mInitModelPoseR * y;
  // An offset of exactly (1, 1, 1, 1) counts as none and is left out.
  if (mInitModelPoset != Vec4(1, 1, 1, 1)) {
    CameraTranslationVec4InUnity = y * (r * mInitModelPoset + VPASCameraTranslationVec4);
  } else {
    CameraTranslationVec4InUnity = y * VPASCameraTranslationVec4;
  }
  // The model pose is the inverse of the camera pose. The transpose serves as the inverse because
  // a rotation's columns are orthonormal: with no rotation, a camera at (2, 0, 5) puts the model
  // at (-2, 0, -5).
  ModelRotateMatrixInUnity = glm::transpose(CameraRotateMatrixInUnity);
  ModelTranslationVec4InUnity = -(ModelRotateMatrixInUnity * CameraTranslationVec4InUnity);
  G::gVPASState.TrackState = TRACKINGSTATUS::TRACKSUCCESS;
  VPASTrackStatus = true;
}

// Setting each pointer to null after freeing lets TrackFrame see that the memory is gone, and
// keeps the destructor from freeing mImuPtr twice.
void VPASControllerForMap::ReleaseUnitySDK() {
  VPASRequestData& request = VPASBundleDataController::Instance()->VPSRequestData;
  if (request.CameraPose) {
    ARDebugBAR::Log("Rlease VPASBundleDataController.Instance.VPSRequestData.CameraPose");
    std::free(request.CameraPose);
    request.CameraPose = nullptr;
  }
  if (mImuPtr) {
    ARDebugBAR::Log("Rlease mImuPtr");
    std::free(mImuPtr);
    mImuPtr = nullptr;
  }
}

// Stopping and pausing are the same native call, so ResumeRequestVPASServer undoes either one.
int32_t VPASControllerForMap::StopRequestVPASServer() { return NativeCalls() ? pause_vpas_loc() : 0; }
int32_t VPASControllerForMap::PauseRequestVPASServer() { return NativeCalls() ? pause_vpas_loc() : 0; }
int32_t VPASControllerForMap::ResumeRequestVPASServer() { return NativeCalls() ? resume_vpas_loc() : 0; }

}  // namespace pel
