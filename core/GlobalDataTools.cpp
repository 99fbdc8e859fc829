#include "core/GlobalDataTools.h"

#include <mutex>

#include "engine/core/World.h"

namespace pel {

GlobalDataTools& GlobalDataTools::Instance() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  return World::Get().Service<GlobalDataTools>();
}

GlobalDataTools::GlobalDataTools(World& world) : world_(world) {}

const std::string& GlobalDataTools::SaveFilePath() {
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

}  // namespace pel
