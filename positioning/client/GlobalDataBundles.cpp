/*
 * Gives the shared settings their start values and implements the helpers around them: pose-file
 * reading, timestamps, the content camera lookup and a few host calls. The settings are plain
 * statics, so a change made by one user is what the next one reads; HttpTaskUtility takes its
 * addresses and ids from them and writes the camera intrinsics back. Pose reading is a chain: each
 * line is cut at spaces, its pieces are parsed and placed in a matrix, and one bad number fails
 * the whole file. The host helpers fetch their bridge from the current world at each call.
 */
#include "positioning/client/GlobalDataBundles.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>

#include "positioning/engine/ARDebugBAR.h"
#include "engine/core/World.h"
#include "engine/host/HostBridge.h"
#include "engine/render/Camera.h"

namespace pel {
namespace {

constexpr const char* kServer = "http://127.0.0.1:";
constexpr const char* kLogCollector = "http://127.0.0.1:";

// Cuts at every single space, so two spaces in a row give an empty piece and shift the positions
// PoseOfLine counts on. An empty line gives one empty piece. For the last piece `space` is npos,
// and substr limits the oversized count to the end of the line.
std::vector<std::string> SplitAtSpaces(const std::string& line) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    size_t space = line.find(' ', start);
    pieces.push_back(line.substr(start, space - start));
    if (space == std::string::npos) return pieces;
    start = space + 1;
  }
}

// Accepts the text only when from_chars consumes all of it: "0.5" parses, while "0.5x", "+0.5" and
// an empty piece give nullopt. from_chars ignores the locale, so the decimal mark is a point on
// every device.
std::optional<float> ParseDecimal(const std::string& text) {
  float value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

/// Rows 0-2 from pieces 2-10 (rotation) and 11-13 (translation).
std::optional<Mat4> PoseOfLine(const std::vector<std::string>& pieces) {
  // Starting from the identity supplies the bottom row 0 0 0 1, which the loops below leave alone.
  Mat4 pose(1.0f);
  // Piece 13 is the highest one read, so a full line needs at least 14 pieces.
  if (pieces.size() <= 13) return pose;
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      // Row 1, column 2 reads piece 2 + 3 + 2 = 7; row 1, column 3 reads piece 11 + 1 = 12.
      const size_t index = column < 3 ? 2 + row * 3 + column : 11 + row;
      std::optional<float> value = ParseDecimal(pieces[index]);
      if (!value) return std::nullopt;
      // glm indexes by column first; swapping the two would transpose the rotation and move the
      // translation into the bottom row.
      pose[column][row] = *value;
    }
  }
  return pose;
}

}  // namespace

// -1 marks an id that is not set; DestroySessionForOpenMap compares gAppId with it.
int32_t GlobalDataBundles::gAppId = -1;
int32_t GlobalDataBundles::gMapId = -1;
int32_t GlobalDataBundles::gPoiId = -1;
std::string GlobalDataBundles::gSessionId = "session id";
float GlobalDataBundles::sFar = 1000;
float GlobalDataBundles::sNear = 0.3f;
int32_t GlobalDataBundles::gAdjustWidth = 1280;
int32_t GlobalDataBundles::gAdjustHeight = 720;
Ref<Camera> GlobalDataBundles::sARContentCamera;
std::string GlobalDataBundles::gPhoneType = "Android";
std::string GlobalDataBundles::gUserId = "100001";
std::string GlobalDataBundles::gVersionId = "2.0.0";
int32_t GlobalDataBundles::gRequestVPASTimeInterval = 500;
// Mirrors the y axis, turning (1, 2, 3) into (1, -2, 3).
Mat4 GlobalDataBundles::gInvertYM = glm::scale(Mat4(1.0f), Vec3(1, -1, 1));
bool GlobalDataBundles::gIsMockVideo = false;
std::vector<Mat4> GlobalDataBundles::gAllMockVioPoses;
VPASState GlobalDataBundles::gVPASState;
bool GlobalDataBundles::gUseCustomCameraIntrinsics = false;
bool GlobalDataBundles::gIfCreateSessionSuccess = false;
bool GlobalDataBundles::gServerReturnSuccess = false;
bool GlobalDataBundles::gFirstTimeSend = true;
bool GlobalDataBundles::gUseRealCamera = true;
bool GlobalDataBundles::gIsDebug = true;
bool GlobalDataBundles::gWithVO = true;
VPASMode GlobalDataBundles::gVpasMode = VPASMode::WithTracking;
TrackingType GlobalDataBundles::gTrackerType = TrackingType::ARCore;
BackgroundMode GlobalDataBundles::gBackgroundMode = BackgroundMode::WithBackground;
CameraMode GlobalDataBundles::gCameraMode = CameraMode::WithDeviceCamera;
ScreenOrientation GlobalDataBundles::gScreenOrientation = ScreenOrientation::Landscape;
Version GlobalDataBundles::gVersion = Version::Open;
double GlobalDataBundles::gLng = 116.340253;
double GlobalDataBundles::gLat = 40.036554;
std::vector<std::string> GlobalDataBundles::gAllLocMapSessionIds;
// The start values put the principal point (640, 360) at the centre of the 1280 x 720 image size
// above, so the two belong together.
std::array<float, 9> GlobalDataBundles::gCameraIntrinsics = {1200, 0, 640, 0, 1200, 360, 0, 0, 1};
// The server prefix stops right before the port, so the text appended to it must begin with the
// port number.
std::string GlobalDataBundles::gVpasTrackFrameUrl = std::string(kServer) + "8000/ar-vps-ui/trackframe";
std::string GlobalDataBundles::gVpasGetLocationUrl = std::string(kServer) + "8000/ar-vps-ui/getlocation";
std::string GlobalDataBundles::gVpasCreateSessionUrl = std::string(kServer) + "8000/ar-vps-ui/createsession";
std::string GlobalDataBundles::gVpasDestroySessionUrl = std::string(kServer) + "8000/ar-vps-ui/sessiondestory";
std::string GlobalDataBundles::gVpasGenMapIdUrl = std::string(kServer) + "8999/vpas/resourcepoiid";
std::string GlobalDataBundles::gVpasGetCameraIntrinsicsUrl = std::string(kServer) + "8000/ar-vps-ui/getcameraparams";
std::string GlobalDataBundles::gVpasUploadErrorCodeUrl = std::string(kLogCollector) + "8100/ar-client/log_collector";

Camera* GlobalDataBundles::ARContentCamera() {
  if (!sARContentCamera) {
    // Until the object is found, each call repeats this search by name.
    if (GameObject* holder = GameObject::Find("ARContentCamera")) sARContentCamera = holder->GetComponent<Camera>();
  }
  return sARContentCamera.Get();
}

int64_t GlobalDataBundles::GetTimeStamp(bool bflag) {
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::system_clock::now().time_since_epoch()).count();
  // Rounding can put the seconds up to half a second ahead: 1500 ms gives 2, 1499 ms gives 1.
  return static_cast<int64_t>(std::llround(bflag ? ms / 1000.0 : ms));
}

std::optional<std::vector<Mat4>> GlobalDataBundles::ReadPoseInFile(const std::string& filePath) {
  std::ifstream in(filePath);
  if (!in) {
    ARDebugBAR::LogError("ReadPoseInFile: cannot read " + filePath);
    return std::nullopt;
  }
  std::vector<Mat4> poses;
  std::string line;
  while (std::getline(in, line)) {
    // getline leaves the carriage return of a CRLF file in place, and a last number such as
    // "0.5\r" would fail to parse.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::optional<Mat4> pose = PoseOfLine(SplitAtSpaces(line));
    if (!pose) {
      // Each earlier line added exactly one pose, short ones included, so the count plus one is
      // the number of the current line.
      ARDebugBAR::LogError("ReadPoseInFile: line " + std::to_string(poses.size() + 1) + " of " + filePath +
                      " holds a value that is not a number");
      return std::nullopt;
    }
    poses.push_back(*pose);
  }
  return poses;
}

std::string GlobalDataBundles::GetAndroidSDCardPath() { return HostOf(World::Get()).ExternalStoragePath(); }

void GlobalDataBundles::ShowAndroidToastMessage(const std::string& message) {
  HostBridge& host = HostOf(World::Get());
  if (!host.HasCurrentActivity()) return;
  // The message is captured by copy because the UI thread may run this after the caller's string
  // is gone.
  host.RunOnUiThread([&host, message] { host.ShowToast(message); });
}

std::string GlobalDataBundles::GetDeviceTypeName() {
  // The match is on the exact model identifier, and several identifiers can share a name:
  // "iPhone10,3" and "iPhone10,6" both give "iPhone X".
  const std::map<std::string, std::string> table = GenerateIphoneDeviceModel();
  auto found = table.find(HostOf(World::Get()).DeviceModel());
  return found == table.end() ? "Unknown" : found->second;
}

std::map<std::string, std::string> GlobalDataBundles::GenerateIphoneDeviceModel() {
  return {
      {"iPhone8,1", "iPhone 6s"},        {"iPhone8,2", "iPhone 6splus"},   {"iPhone9,1", "iPhone 7"},
      {"iPhone9,3", "iPhone 7"},         {"iPhone9,2", "iPhone 7plus"},    {"iPhone9,4", "iPhone 7plus"},
      {"iPhone10,1", "iPhone 8"},        {"iPhone10,4", "iPhone 8"},       {"iPhone10,2", "iPhone 8plus"},
      {"iPhone10,5", "iPhone 8plus"},    {"iPhone10,3", "iPhone X"},       {"iPhone10,6", "iPhone X"},
      {"iPhone11,2", "iPhone XS"},       {"iPhone11,4", "iPhone XSMax"},   {"iPhone11,6", "iPhone XSMax"},
      {"iPhone11,8", "iPhone XR"},       {"iPhone12,1", "iPhone 11"},      {"iPhone12,3", "iPhone 11 Pro"},
      {"iPhone12,5", "iPhone 11 Pro Max"}, {"iPhone12,8", "iPhone SE2"},
  };
}

}  // namespace pel
