/*
 * Picks the AR scene that suits the device and loads it. The latest instance to awake is reachable
 * through Instance().
 */
#include "frontends/SelectScene.h"

#include "core/GameMgr.h"
#include "engine/ar/ARDevices.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/host/HostBridge.h"

namespace pel {
namespace {

Ref<SelectScene>& InstanceSlot() {
  static Ref<SelectScene> instance;
  return instance;
}

}  // namespace

SelectScene* SelectScene::Instance() { return InstanceSlot().Get(); }

void SelectScene::Awake() { InstanceSlot() = Ref<SelectScene>(this); }

void SelectScene::OnDestroy() {
  // Clears the slot only if it still holds this object, so a late destroy does not drop a newer
  // instance.
  if (InstanceSlot().Get() == this) InstanceSlot().Reset();
}

void SelectScene::LoadScene(int value) { World::Get().LoadScene(value); }

// The runAtWindow setting wins over the platform. On platforms other than iPhone and Android no
// scene is loaded, only the device model is logged.
void SelectScene::EnterScene() {
  World& world = World::Get();
  GameMgr* game = GameMgr::Instance();
  if (game && game->runAtWindow) {
    LoadScene(sceneIndex);
  } else if (world.application().platform() == RuntimePlatform::IPhonePlayer) {
    Debug::LogError("进入ARFoundation场景");
    LoadScene(kARFoundationScene);
  } else if (world.application().platform() == RuntimePlatform::Android) {
    AREngineDevice* maker = ARDevices::Of(world).engine;
    // When arEngineAvailable is set, it replaces the device query; otherwise a missing device
    // counts as unsupported.
    if (arEngineAvailable ? arEngineAvailable() : maker && maker->IsSupported()) {
      Debug::LogError("进入AREngine场景");
      LoadScene(kAREngineScene);
    } else {
      Debug::LogError("进入ARFoundation场景");
      LoadScene(kARFoundationScene);
    }
  }
  Debug::LogError("手机型号：" + HostOf(world).DeviceModel());
}

}  // namespace pel
