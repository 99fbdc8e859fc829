/*
 * Supplies the shared state and default behaviour that a positioning engine builds on. StartVPAS
 * first creates the frame buffers through AwakeVPAS and then sets up the camera and background
 * quad; image setters called before that are ignored. Incoming images end up in those buffers at
 * 1280 x 720, while intrinsics, screen settings and the real-camera switch live in
 * GlobalDataBundles, shared with the rest of the package. Session calls are passed on to
 * HttpTaskUtility, and the tracking entry points do nothing until a subclass overrides them.
 */
#include "positioning/engine/BaseVPASController.h"

#include <cstdlib>
#include <cstring>

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/client/HttpTaskUtility.h"
#include "positioning/engine/ARDebugBAR.h"
#include "positioning/engine/ARGlobalDefs.h"
#include "positioning/engine/VPASNumbers.h"
#include "vpasplugin/vpasplugin.h"

namespace pel {
namespace {

using G = GlobalDataBundles;
constexpr int32_t kWidth = 1280;
constexpr int32_t kHeight = 720;

bool Portrait() { return G::gScreenOrientation == ScreenOrientation::Portrait; }

/// A 1 x 1 quad facing -z, centred on the origin.
std::shared_ptr<Mesh> Quad() {
  auto quad = std::make_shared<Mesh>();
  quad->name = "Quad";
  quad->vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0}};
  quad->normals.assign(4, Vec3(0, 0, -1));
  quad->uv = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
  // Both triangles wind the same way: the cross product of their edges points to -z, in line with
  // the normals above. Changing the order of one would turn it away from the other.
  quad->indices = {0, 2, 1, 2, 3, 1};
  quad->RecalculateBounds();
  return quad;
}

}  // namespace

// The matrix mirrors the y axis: a point (1, 2, 3) becomes (1, -2, 3).
BaseVPASController::BaseVPASController() : mInvertYM(glm::scale(Mat4(1.0f), Vec3(1, -1, 1))) {
  ARDebugBAR::Log("BaseVPASController Construct");
}

// Until this has run mFrameData is empty and the image setters return early. Running it again
// replaces the buffers, losing the images in them.
void BaseVPASController::AwakeVPAS() { mFrameData.emplace(kWidth, kHeight); }

void BaseVPASController::StartVPAS() {
  AwakeVPAS();
  SetUpBackground();
}

void BaseVPASController::SetUpBackground() {
  // In this mode neither the camera nor the plane is looked up or created, and
  // mBackgroundPlaneMaterial stays as it was, null by default.
  if (G::gBackgroundMode == BackgroundMode::WithoutBackground) return;
  // Portrait swaps the adjusted sizes: the view's height comes from gAdjustWidth and its width
  // from gAdjustHeight. Landscape uses the fixed 1280 x 720.
  const int h = Portrait() ? G::gAdjustWidth : kHeight;
  const int w = Portrait() ? G::gAdjustHeight : kWidth;
  GameObject* arCamera = GameObject::Find("ARCamera");
  if (!arCamera) {
    arCamera = GameObject::Create("ARCamera");
    arCamera->AddComponent<Camera>();
  }
  if (Camera* camera = arCamera->GetComponent<Camera>()) {
    camera->orthographic = true;
    // The orthographic size is half the view's height, at 100 pixels per unit: in landscape 720 /
    // 200 = 3.6, so the view is 7.2 units high, with an aspect of 1280 / 720, about 1.78.
    camera->orthographicSize = h / 200.0f;
    camera->fixedAspect = static_cast<float>(w) / h;
  }
  const Input& input = World::Get().input();
  ARDebugBAR::Log("screen size = " + std::to_string(input.screenWidth()) + ":" + std::to_string(input.screenHeight()));
  // A plane already in the scene keeps its place and size, and only its material is dealt with:
  // iOS gets a new one, other platforms adopt the first one on the renderer. mBackgroundPlane is
  // set only for a plane built further down.
  if (GameObject* existing = GameObject::Find("BackgroundPlane")) {
    auto* renderer = existing->GetComponent<MeshRenderer>();
    if (ARGlobalDefs::IsIosPlatform()) {
      mBackgroundPlaneMaterial = std::make_shared<Material>();
      mBackgroundPlaneMaterial->shader = "TalvoAR/Yuv420BackgroundiOS";
      if (renderer) renderer->SetMaterial(mBackgroundPlaneMaterial);
    } else if (renderer && !renderer->materials.empty()) {
      mBackgroundPlaneMaterial = renderer->materials.front();
    }
    return;
  }
  // The plane is a child of the camera, so the scale and position below are relative to it and the
  // quad follows when the camera moves.
  GameObject* plane = GameObject::Create("BackgroundPlane", &arCamera->transform());
  plane->AddComponent<MeshFilter>()->mesh = Quad();
  plane->transform().SetLocalScale(Vec3(G::gAdjustWidth / 10.0f, G::gAdjustHeight / 10.0f, 1));
  plane->transform().SetLocalPosition(Vec3(0, 0, 72));
  mBackgroundPlaneMaterial = std::make_shared<Material>();
  if (ARGlobalDefs::IsAndroidPlatform()) mBackgroundPlaneMaterial->shader = "TalvoAR/Yuv420Background";
  if (ARGlobalDefs::IsIosPlatform()) mBackgroundPlaneMaterial->shader = "TalvoAR/Yuv420BackgroundiOS";
  plane->AddComponent<MeshRenderer>()->SetMaterial(mBackgroundPlaneMaterial);
  mBackgroundPlane = Ref<GameObject>(plane);
}

void BaseVPASController::BuildUserData() {
  std::string prefix;
  if (ARGlobalDefs::IsAndroidPlatform()) {
    prefix = "Android_";
    ARDebugBAR::Log("This is an Android platform!!!!");
  } else if (ARGlobalDefs::IsIosPlatform()) {
    prefix = "iOS_";
  } else {
    // No record is made here, so mVpasUserData keeps its earlier state and users of it must check
    // that it holds a value.
    return;
  }
  mVpasUserData.emplace(G::gUserId, prefix + G::gPhoneType, "102", G::gVersionId);
  ARDebugBAR::Log(mVpasUserData->ToString());
}

// The three overloads ignore their arguments and differ only for a subclass that overrides them.
void BaseVPASController::InitTalvoVPAS(int32_t, int32_t) { BuildUserData(); }
void BaseVPASController::InitTalvoVPAS(const std::string&) { BuildUserData(); }
void BaseVPASController::InitTalvoVPAS(const std::string&, const std::string&) { BuildUserData(); }

void BaseVPASController::SetCameraImage(const std::vector<uint8_t>& bytes) {
  if (!mFrameData) return;
  // An image of another size is refused as a whole, since this overload gets no width or height to
  // resize from. The previous image and gUseRealCamera then stay unchanged.
  if (bytes.size() != mFrameData->ImageForPreview.size()) {
    ARDebugBAR::LogError("图像尺寸不匹配，目前只支持720P RGB图像");
    return;
  }
  G::gUseRealCamera = false;
  mFrameData->ImageForPreview = bytes;
  if (ARGlobalDefs::IsAndroidPlatform()) {
    // The tracking image is derived from the same RGB bytes on Android only; elsewhere
    // ImageForAlgo keeps its contents and has to be set through SetCameraImageForAlgo. A null
    // result also leaves the old gray image.
    const uint8_t* gray = convert_rgb_to_gray(bytes.data(), kWidth, kHeight);
    if (gray) std::memcpy(mFrameData->ImageForAlgo.data(), gray, mFrameData->ImageForAlgo.size());
  }
}

void BaseVPASController::CopyResized(const std::vector<uint8_t>& bytes, int32_t width, int32_t height,
                                     int32_t channels, std::vector<uint8_t>& into) {
  G::gUseRealCamera = false;
  // The byte count is checked along with the dimensions, so a 1280 x 720 image with too few bytes
  // is not copied. It goes on to ResizeImage, which answers such input with an all-zero image.
  if (width == kWidth && height == kHeight && bytes.size() == into.size()) {
    into = bytes;
    return;
  }
  ARDebugBAR::LogWarning("图像尺寸不是720P, 正在resize！");
  into = ResizeImage(bytes, width, height, kWidth, kHeight, channels);
}

void BaseVPASController::SetCameraImageForPreview(const std::vector<uint8_t>& bytes, int32_t width, int32_t height) {
  // Three bytes per pixel here, so a full preview image takes 1280 * 720 * 3 = 2764800 bytes; the
  // image for the algorithm has one byte per pixel, 921600 in all.
  if (mFrameData) CopyResized(bytes, width, height, 3, mFrameData->ImageForPreview);
}

void BaseVPASController::SetCameraImageForAlgo(const std::vector<uint8_t>& bytes, int32_t width, int32_t height) {
  if (mFrameData) CopyResized(bytes, width, height, 1, mFrameData->ImageForAlgo);
}

void BaseVPASController::SetCameraImage(uint8_t*, uint8_t*, int32_t, int32_t) {}
void BaseVPASController::SetCameraImageForAlgo(uint8_t*, int32_t, int32_t) {}
void BaseVPASController::TrackFrame() {}
void BaseVPASController::TrackFrame(const std::vector<float>&, bool) {}
bool BaseVPASController::FrameWanted() { return true; }
int32_t BaseVPASController::GetFrameID() { return 0; }
void BaseVPASController::ReleaseUnitySDK() {}
int32_t BaseVPASController::StopRequestVPASServer() { return 2; }
int32_t BaseVPASController::PauseRequestVPASServer() { return 2; }
int32_t BaseVPASController::ResumeRequestVPASServer() { return 2; }

int32_t BaseVPASController::ResetVPAS() { return ARGlobalDefs::IsAndroidPlatform() ? reset_lib() : -1; }

void BaseVPASController::DestroyVPAS() {
  ARDebugBAR::Log("Destroy VPAS");
  // Only map mode has a session to close here; in the other modes the call just logs.
  if (G::gVpasMode == VPASMode::Map) HttpTaskUtility::Instance()->DestroySessionForOpenMap();
}

void BaseVPASController::ShowBackgroundPlane(bool show) {
  // Get() may give null, as when no plane was built, and the call then has no effect.
  if (GameObject* plane = mBackgroundPlane.Get()) plane->SetActive(show);
}

void BaseVPASController::CreateSession(int32_t arKey, double lat, double lng) {
  HttpTaskUtility::Instance()->CreateSession(arKey, lat, lng);
}

void BaseVPASController::CreateSession(const std::string& phoneType, double lat, double lng) {
  HttpTaskUtility::Instance()->CreateSession(phoneType, lat, lng);
}

void BaseVPASController::CreateSessionForOpenMap(int32_t resourceId, int32_t projectId, double lat, double lng,
                                                 const std::string& phoneType) {
  HttpTaskUtility::Instance()->CreateSessionForOpenMap(resourceId, projectId, lat, lng, phoneType);
}

void BaseVPASController::CreateSessionWithMapId(int32_t mapId, int32_t poiId, int32_t appId) {
  HttpTaskUtility::Instance()->CreateSessionWithMapId(mapId, poiId, appId);
}

void BaseVPASController::SetCameraIntrinsics(const std::vector<float>& params) {
  if (params.size() != 9) {
    ARDebugBAR::LogError("相机内参设置错误，将使用内置默认参数");
    return;
  }
  ARDebugBAR::Log("camera params = " + VPASNumber(params[0]));
  // The check above guarantees nine values, so the copy neither overruns the shared array's first
  // nine entries nor leaves part of an older matrix among them.
  std::copy(params.begin(), params.end(), G::gCameraIntrinsics.begin());
}

void BaseVPASController::SetCameraIntrinsics(float fx, float fy, float cx, float cy) {
  auto& k = G::gCameraIntrinsics;
  // K is stored row by row, so fx and cx sit in row 0 (indices 0 and 2) and fy and cy in row 1
  // (indices 4 and 5). The other entries keep their values.
  k[0] = fx, k[2] = cx, k[4] = fy, k[5] = cy;
}

void BaseVPASController::SetInitialModelMatrix(const std::vector<float>& rotation,
                                               const std::vector<float>& translation) {
  if (rotation.size() != 9 || translation.size() != 3) {
    ARDebugBAR::LogError("rotationmatrix should have 12 elements, and translation have 3!");
    return;
  }
  for (int row = 0; row < 3; ++row) {
    // The input is row by row but glm indexes the column first, hence the swapped indices:
    // rotation[1], row 0 and column 1, goes to mInitModelPoseR[1][0].
    for (int column = 0; column < 3; ++column) mInitModelPoseR[column][row] = rotation[row * 3 + column];
  }
  // Clears the bottom row and then sets the last column, so the 4x4 matrix is a pure rotation; the
  // translation is kept apart in mInitModelPoset.
  mInitModelPoseR[0][3] = mInitModelPoseR[1][3] = mInitModelPoseR[2][3] = 0;
  mInitModelPoseR[3] = Vec4(0, 0, 0, 1);
  mInitModelPoset = Vec4(translation[0], translation[1], translation[2], 1);
}

std::string BaseVPASController::GetVersion() const {
  if (ARGlobalDefs::IsAndroidPlatform() || ARGlobalDefs::IsDesktopBinding()) {
    const char* version = get_version();
    return version ? version : "";
  }
  // Platforms without a native binding get this fixed text, as get_version must not be called
  // there. With a binding, a null version becomes an empty string.
  return "000";
}

std::vector<uint8_t> BaseVPASController::ResizeImage(const std::vector<uint8_t>& source, int32_t sourceWidth,
                                                     int32_t sourceHeight, int32_t dstWidth, int32_t dstHeight,
                                                     int32_t channels) {
  // Zero-filled at the full target size, so callers get a buffer of the expected length even when
  // the source is too short, has no area or the library returns null.
  std::vector<uint8_t> resized(static_cast<size_t>(dstWidth) * dstHeight * channels);
  const size_t needed = static_cast<size_t>(sourceWidth) * sourceHeight * channels;
  if (sourceWidth <= 0 || sourceHeight <= 0 || source.size() < needed) return resized;
  if (const uint8_t* out = resize_image(source.data(), sourceWidth, sourceHeight, dstWidth, dstHeight, channels)) {
    // The library's result is copied out, so the returned image does not depend on how long that
    // memory stays valid.
    std::memcpy(resized.data(), out, resized.size());
  }
  return resized;
}

}  // namespace pel
