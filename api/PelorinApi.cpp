// The C interface: one module instance = one world with the application controller in it.
#include "include/pelorin/pelorin.h"

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "core/GameMgr.h"
#include "core/ModuleScenes.h"
#include "core/PelorinSettings.h"
#include "engine/core/Debug.h"
#include "engine/core/LogFile.h"
#include "engine/core/World.h"
#include "engine/host/HostBridge.h"
#include "frontends/SelectScene.h"

namespace {

using namespace pel;

/// The host reached through the C callbacks.
class CallbackHost : public HostBridge {
 public:
  // Null until the embedder sets them, so each method below tests its own pointer before calling
  // it.
  pelorin_host_callbacks callbacks{};

  void CallNative(const std::string& kind, const std::string& payload) override {
    if (callbacks.native_call) callbacks.native_call(callbacks.user, kind.c_str(), payload.c_str());
  }
  void ShowToast(const std::string& message) override {
    if (callbacks.toast) callbacks.toast(callbacks.user, message.c_str());
  }
  void CallJava(const std::string& className, const std::string& method, const std::vector<std::string>& args) override {
    if (callbacks.java_call) callbacks.java_call(callbacks.user, className.c_str(), method.c_str(), ArgsJson(args).c_str());
  }
  bool CallJavaForBoolean(const std::string& className, const std::string& method,
                          const std::vector<std::string>& args) override {
    // Without a callback the base class gives the answer; with one, a nonzero int means true.
    if (!callbacks.java_call_boolean) return HostBridge::CallJavaForBoolean(className, method, args);
    return callbacks.java_call_boolean(callbacks.user, className.c_str(), method.c_str(), ArgsJson(args).c_str()) != 0;
  }

 private:
  // Packs the arguments in order into one JSON array, since the C callback takes a single string.
  // No arguments give an empty array, not a null pointer.
  static std::string ArgsJson(const std::vector<std::string>& args) {
    JsonValue list = JsonValue::MakeArray();
    for (const auto& a : args) list.Push(a);
    return list.Dump();
  }
};

using Receiver = void (GameMgr::*)(const std::string&);

// Maps a receiver name to the GameMgr method that takes its payload. A name absent here makes
// pelorin_send_message return -1, so a new message needs an entry.
const std::map<std::string, Receiver>& Receivers() {
  static const std::map<std::string, Receiver> receivers = {
      {"SendEnToUnity", &GameMgr::SendEnToUnity},
      {"SendHeaderToUnity", &GameMgr::SendHeaderToUnity},
      {"SendARDataToUnity", &GameMgr::SendARDataToUnity},
      {"SendBarHeightToUnity", &GameMgr::SendBarHeightToUnity},
      {"SendDataToWeb", &GameMgr::SendDataToWeb},
  };
  return receivers;
}

const char* OrEmpty(const char* text) { return text ? text : ""; }

// Starts from the default folders; a null pointer keeps the default, while an empty string
// replaces it.
ApplicationSettings FolderSettings(const pelorin_settings& s, RuntimePlatform platform) {
  ApplicationSettings folders = DefaultApplicationSettings();
  folders.platform = platform;
  if (s.data_path) folders.dataPath = s.data_path;
  if (s.persistent_data_path) folders.persistentDataPath = s.persistent_data_path;
  if (s.streaming_assets_path) folders.streamingAssetsPath = s.streaming_assets_path;
  return folders;
}

}  // namespace

struct pelorin_module {
  std::unique_ptr<LogFile> log;
  std::unique_ptr<World> world;
  std::shared_ptr<CallbackHost> host = std::make_shared<CallbackHost>();
};

extern "C" {

pelorin_module* pelorin_create(const pelorin_settings* settings) {
  // Null settings act like a struct of nulls and zeros: LinuxPlayer, default folders, no log or
  // settings file.
  pelorin_settings s = settings ? *settings : pelorin_settings{};
  if (World::Exists()) {
    Debug::LogError("pelorin_create: a module exists already");
    return nullptr;
  }
  RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
  if (s.platform && !ParsePlatform(s.platform, platform)) {
    Debug::LogError(std::string("pelorin_create: unknown platform ") + s.platform);
    return nullptr;
  }
  // Owned here until release(), so a settings file that does not load frees the module and its log
  // on the early return.
  auto module = std::make_unique<pelorin_module>();
  if (s.log_file) {
    module->log = std::make_unique<LogFile>(s.log_file, "a");
    if (!module->log->ok()) Debug::LogError(std::string("pelorin_create: cannot open log file ") + s.log_file);
  }
  if (s.settings_file) {
    auto loaded = PelorinSettings::Load(s.settings_file);
    if (!loaded) return nullptr;
    PelorinSettings::Set(*loaded);
  }
  // The world is built after PelorinSettings::Set, and the host and scene registrations precede
  // LoadScene, so the first scene starts with all of them in place.
  module->world = std::make_unique<World>(FolderSettings(s, platform));
  SetHost(*module->world, module->host);
  ModuleStart start;
  start.runAtWindow = s.desktop_test_mode != 0;
  start.testData = OrEmpty(s.test_data);
  RegisterModuleScenes(start);
  module->world->LoadScene(SelectScene::kMainScene);
  return module.release();
}

void pelorin_destroy(pelorin_module* module) {
  if (!module) return;
  // Ends the world while the host and log members still exist; plain member destruction would
  // release the host first, as it is declared last.
  module->world.reset();
  delete module;
}

void pelorin_set_host(pelorin_module* module, const pelorin_host_callbacks* callbacks) {
  if (!module) return;
  // Changes the callbacks inside the same host object that pelorin_create gave to SetHost; null
  // clears them all.
  module->host->callbacks = callbacks ? *callbacks : pelorin_host_callbacks{};
}

int pelorin_send_message(pelorin_module* module, const char* receiver, const char* payload) {
  if (!module || !receiver || !payload) return -1;
  auto it = Receivers().find(receiver);
  if (it == Receivers().end()) return -1;
  // The payload is copied because the caller's buffer may be gone when the queue runs this.
  // GameMgr is looked up only then, so the 0 returned means queued, and a message that finds no
  // GameMgr is dropped.
  module->world->mainThreadQueue().Post([call = it->second, text = std::string(payload)] {
    if (GameMgr* game = GameMgr::Instance()) (game->*call)(text);
  });
  return 0;
}

void pelorin_tick(pelorin_module* module, double seconds) {
  if (module) module->world->Tick(seconds);
}

void pelorin_run(pelorin_module* module, int (*keep_running)(void* user), void* user) {
  if (!module || !keep_running) return;
  module->world->application().SetTargetFrameRate(60);
  // Any nonzero answer from keep_running, negative ones included, becomes true.
  module->world->RunRealTime([&] { return keep_running(user) != 0; });
}

}  // extern "C"
