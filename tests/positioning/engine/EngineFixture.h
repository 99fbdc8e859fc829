#pragma once
// The positioning client's fixture with the engine's own state (platform, log switch, query
// system, text settings) and the native library back at their start.
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/engine/ARConfig.h"
#include "positioning/engine/ARDebugBAR.h"
#include "positioning/engine/ARGlobalDefs.h"
#include "positioning/engine/VPASControllerForMap.h"
#include "tests/positioning/client/PositioningFixture.h"

namespace pel::test {

inline void RestoreEngineStartValues() {
  using G = GlobalDataBundles;
  G::gTrackerType = TrackingType::ARCore;
  G::gBackgroundMode = BackgroundMode::WithBackground;
  G::gCameraMode = CameraMode::WithDeviceCamera;
  G::gScreenOrientation = ScreenOrientation::Landscape;
  G::gVersion = Version::Open;
  G::gAdjustWidth = 1280, G::gAdjustHeight = 720;
  G::gIsMockVideo = false;
  G::gAllMockVioPoses.clear();
  ARGlobalDefs::gPlatform = ARPlatform::Desktop;
  ARDebugBAR::gIsLog = false;
  VPASControllerForMap::sInitQuerySystemResult = -1;
  ARConfig::Instance() = ARConfig{};
  reset_lib();
}

class EngineTest : public PositioningTest {
 protected:
  void SetUp() override {
    PositioningTest::SetUp();
    RestoreEngineStartValues();
  }
  void TearDown() override {
    PositioningTest::TearDown();
    RestoreEngineStartValues();
  }
};

}  // namespace pel::test
