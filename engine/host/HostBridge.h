#pragma once
// What the module can ask of the native host app. The host's side (a phone app, the stdio
// harness, a test) implements it; calls are made on the main loop.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pel {

class World;

class HostBridge {
 public:
  virtual ~HostBridge() = default;

  /// The host's "UnityCallNative"(kind, payload) on its current activity.
  virtual void CallNative(const std::string& kind, const std::string& payload) = 0;
  /// Whether the host has a current activity to call into.
  virtual bool HasCurrentActivity() const { return true; }
  /// Runs `task` on the host's UI thread ("runOnUiThread").
  virtual void RunOnUiThread(std::function<void()> task) { task(); }
  /// A short toast with `message` (called on the UI thread).
  virtual void ShowToast(const std::string& message) = 0;
  /// Calls a static method of a named host Java class with string arguments.
  virtual void CallJava(const std::string& className, const std::string& method,
                        const std::vector<std::string>& args) = 0;
  /// The same for a method that answers true or false; false where the host cannot answer.
  virtual bool CallJavaForBoolean(const std::string& className, const std::string& method,
                                  const std::vector<std::string>& args) {
    CallJava(className, method, args);
    return false;
  }

  /// Runtime permissions such as "android.permission.CAMERA".
  virtual bool HasPermission(const std::string& /*permission*/) const { return true; }
  virtual void RequestPermission(const std::string& /*permission*/) {}
  virtual std::string DeviceModel() const { return {}; }
  /// The anonymous per-install user id.
  virtual std::string InstallUserId() const { return {}; }
  virtual std::string ExternalStoragePath() const { return {}; }
};

/// The host of `world`; a silent host that records nothing until one is set.
HostBridge& HostOf(World& world);
void SetHost(World& world, std::shared_ptr<HostBridge> host);

}  // namespace pel
