// The Android plug-in calls reach the host's Java bridge by their classes' full names; without a
// current activity they are logged and dropped.
#include <gtest/gtest.h>

#include "engine/host/HostBridge.h"
#include "positioning/engine/ARPluginInterface.h"
#include "tests/support/TestWorld.h"

namespace pel::test {
namespace {

// Records each Java call as one line, the class and method followed by the arguments with spaces
// between them, and lets a test take the activity away.
class JavaHost : public HostBridge {
 public:
  void CallNative(const std::string&, const std::string&) override {}
  void ShowToast(const std::string&) override {}
  void CallJava(const std::string& className, const std::string& method, const std::vector<std::string>& args) override {
    std::string line = className + "." + method;
    for (const std::string& a : args) line += " " + a;
    calls.push_back(line);
  }
  bool HasCurrentActivity() const override { return activity; }
  std::vector<std::string> calls;
  bool activity = true;
};

class ARPluginInterfaceTest : public WorldTest {};

TEST_F(ARPluginInterfaceTest, CallsGoThroughTheBridgeByFullClassName) {
  auto host = std::make_shared<JavaHost>();
  SetHost(world(), host);
  ARPluginInterface* plugin = ARPluginInterface::Instance();
  plugin->InitIMU("ImuManager", "com.example.imu");
  // CallJava returns nothing, so no result can come back from Java and the plug-in reports -1 in
  // its place.
  EXPECT_EQ(plugin->InitGestureRecog("key", "/models"), -1) << "the bridge answers nothing";
  plugin->ReleaseGestureData();
  plugin->StartBodyPose();
  // InitIMU takes the class first and the package second and joins them as package.class. InitIMU
  // and StartBodyPose pass the activity on as an argument, while the gesture calls do not.
  EXPECT_EQ(host->calls, (std::vector<std::string>{"com.example.imu.ImuManager.initIMU currentActivity",
                                                    "com.talvoar.vpasplugin.GestureRecog.init key /models",
                                                    "com.talvoar.vpasplugin.GestureRecog.release",
                                                    "com.talvoar.vpasplugin.BodyPose.start currentActivity"}));
  host->activity = false;
  // Cleared so that an empty list proves that the two calls below were dropped.
  host->calls.clear();
  plugin->InvokePremission();
  plugin->InitContext();
  EXPECT_TRUE(host->calls.empty()) << "without an activity nothing is called, and nothing is raised";
}

}  // namespace
}  // namespace pel::test
