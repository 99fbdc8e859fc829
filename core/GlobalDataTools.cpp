/*
 * Provides the one holder of shared data that belongs to the running World, and fills in its cache
 * folder and placeholder picture on first request.
 */
#include "core/GlobalDataTools.h"

#include <mutex>

#include "engine/assets/BuiltinResources.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"

namespace pel {

GlobalDataTools& GlobalDataTools::Instance() {
  static std::mutex mutex;
  World& world = World::Get();
  if (GlobalDataTools* made = world.FindService<GlobalDataTools>()) return *made;
  // The first lookup avoids the lock once the holder exists. The second catches a holder made by
  // another thread while this one waited.
  std::lock_guard lock(mutex);
  if (GlobalDataTools* made = world.FindService<GlobalDataTools>()) {
    Debug::LogError("________已经创建对象");
    return *made;
  }
  return world.Service<GlobalDataTools>();
}

GlobalDataTools::GlobalDataTools(World& world) : world_(world) {}

const std::string& GlobalDataTools::SaveFilePath() {
  // A separate flag is needed because an empty path is a valid result on the remaining platforms.
  if (saveFilePathKnown_) return saveFilePath_;
  const Application& app = world_.application();
  switch (app.platform()) {
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::OSXPlayer:
    case RuntimePlatform::LinuxPlayer: saveFilePath_ = app.dataPath() + "/Cache/"; break;
    case RuntimePlatform::IPhonePlayer:
    case RuntimePlatform::Android: saveFilePath_ = app.persistentDataPath() + "/"; break;
    default: saveFilePath_.clear();
  }
  saveFilePathKnown_ = true;
  return saveFilePath_;
}

const std::shared_ptr<Texture>& GlobalDataTools::DefaultTexture() {
  // A failed load leaves the pointer null, so the next call tries again.
  if (!defaultTexture_) defaultTexture_ = BuiltinTexture("Textures/DefaultTex");
  return defaultTexture_;
}

}  // namespace pel
