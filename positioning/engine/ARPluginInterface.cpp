/*
 * Sends calls to Java plug-in classes through the host bridge, with full class names cached in
 * objects_. Except in InitIMU, they go through Call, which needs a current activity and otherwise
 * logs an error and sends nothing. No Java result comes back, so the gesture and chip queries
 * return fixed values.
 */
#include "positioning/engine/ARPluginInterface.h"

#include <chrono>

#include "engine/core/World.h"
#include "engine/host/HostBridge.h"
#include "positioning/engine/ARDebugBAR.h"

namespace pel {
namespace {

constexpr const char* kGesture = "GestureRecog";
constexpr const char* kBodyPose = "BodyPose";

// Wall-clock milliseconds since the system clock's epoch, as text; the value can jump if the clock
// is set.
std::string NowMs() {
  using namespace std::chrono;
  return std::to_string(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

}  // namespace

const std::string& ARPluginInterface::GetJavaObject(const std::string& className) {
  auto found = objects_.find(className);
  // Map inserts do not move existing entries, so a returned reference stays valid until its own
  // entry is erased, as ReleaseGestureData does for the gesture class.
  if (found == objects_.end()) found = objects_.emplace(className, std::string(kPackage) + "." + className).first;
  return found->second;
}

std::string ARPluginInterface::GetAndroidPlayer() {
  if (HostOf(World::Get()).HasCurrentActivity()) return "currentActivity";
  ARDebugBAR::LogError("ARPluginInterface: the host has no current activity");
  return {};
}

bool ARPluginInterface::Call(const std::string& className, const std::string& method,
                             const std::vector<std::string>& args) {
  HostBridge& host = HostOf(World::Get());
  if (!host.HasCurrentActivity()) {
    ARDebugBAR::LogError("ARPluginInterface: no current activity for " + className + "." + method);
    return false;
  }
  host.CallJava(GetJavaObject(className), method, args);
  return true;
}

// The argument is built before Call runs, so without an activity both GetAndroidPlayer and Call
// log an error.
void ARPluginInterface::InitContext() { Call("ContextHolder", "initContext", {GetAndroidPlayer()}); }

void ARPluginInterface::InitIMU(const std::string& className, const std::string& package) {
  // Goes around Call because the package comes from the caller, not from kPackage; the activity
  // check is therefore repeated here.
  HostBridge& host = HostOf(World::Get());
  if (!host.HasCurrentActivity()) {
    ARDebugBAR::LogError("ARPluginInterface: no current activity for " + package + "." + className);
    return;
  }
  host.CallJava(package + "." + className, "initIMU", {GetAndroidPlayer()});
}

std::string ARPluginInterface::GetUserId() { return HostOf(World::Get()).InstallUserId(); }

int32_t ARPluginInterface::InitGestureRecog(const std::string& key, const std::string& path) {
  Call(kGesture, "init", {key, path});
  return -1;
}

std::vector<float> ARPluginInterface::GetGestureRecogData(int32_t width, int32_t height) {
  ARDebugBAR::Log("GetGestureRecogData start " + NowMs());
  Call(kGesture, "getData", {std::to_string(width), std::to_string(height)});
  ARDebugBAR::Log("GetGestureRecogData end " + NowMs());
  return {};
}

void ARPluginInterface::ReleaseGestureData() {
  Call(kGesture, "release");
  // Must follow the call, which would otherwise put the name back into the cache.
  objects_.erase(kGesture);
}

void ARPluginInterface::InvokePremission() { Call("PermissionTool", "invoke", {GetAndroidPlayer()}); }

bool ARPluginInterface::IsQualcommChip() {
  Call(kBodyPose, "isQualcomm");
  return false;
}

void ARPluginInterface::StartBodyPose() { Call(kBodyPose, "start", {GetAndroidPlayer()}); }

void ARPluginInterface::ReleaseBodyPose() { Call(kBodyPose, "release"); }

}  // namespace pel
