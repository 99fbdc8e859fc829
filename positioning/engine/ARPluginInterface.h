#pragma once
// Calls on the Android bridge package's plug-in classes, through the host bridge. The bridge
// returns nothing from Java, so what a call would answer falls back to its "class missing" value;
// nothing in the module uses these calls.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "positioning/client/ARSingleton.h"

namespace pel {

class ARPluginInterface : public ARSingleton<ARPluginInterface> {
 public:
  static constexpr const char* kPackage = "com.talvoar.vpasplugin";

  /// The class's full name (package + "." + name), made on first use and kept.
  const std::string& GetJavaObject(const std::string& className);
  /// The host's current activity, or empty (logged) when there is none.
  std::string GetAndroidPlayer();

  /// Hands the current activity's application context to the bridge.
  void InitContext();
  void InitIMU(const std::string& className, const std::string& package);
  /// The device's id as the host gives it.
  std::string GetUserId();
  /// -1: the bridge has no gesture class to answer.
  int32_t InitGestureRecog(const std::string& key, const std::string& path);
  /// Logs the time before and after; empty without an answer from the bridge.
  std::vector<float> GetGestureRecogData(int32_t width, int32_t height);
  /// Forgets the gesture class.
  void ReleaseGestureData();
  /// Hands context and activity to the bridge's permission tool and starts its event handling.
  void InvokePremission();
  /// false: the bridge gives no answer.
  bool IsQualcommChip();
  void StartBodyPose();
  void ReleaseBodyPose();

 private:
  /// A call on the bridge class; false (logged) without a current activity.
  bool Call(const std::string& className, const std::string& method, const std::vector<std::string>& args = {});

  std::map<std::string, std::string> objects_;
};

}  // namespace pel
