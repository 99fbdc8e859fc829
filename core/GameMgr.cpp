/*
 * Carries the startup exchange with the host and turns its answers into a map load. After the UI
 * root is made, the environment answer supplies apiUrl, a header answer runs the continuation
 * filed under its hash, and the map data answer starts LoadARMap. Desktop test mode skips this
 * exchange and loads the map from the preset airport, floor and header. The receivers share
 * header, apiUrl and userARMapData with the map loading code, so these must be filled before the
 * backend is asked for anything.
 */
#include "core/GameMgr.h"

#include "backend/NetWorkManager.h"
#include "backend/PelorinConfig.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "minigames/ActivityMgr.h"
#include "ui/UIMainPanel.h"
#include "ui/UIMgr.h"
#include "ui/UIPanelMgr.h"

namespace pel {
namespace {

Ref<GameMgr>& InstanceSlot() {
  static Ref<GameMgr> instance;
  return instance;
}

RuntimePlatform Platform() { return World::Get().application().platform(); }

}  // namespace

GameMgr* GameMgr::Instance() { return InstanceSlot().Get(); }

void GameMgr::Awake() {
  InstanceSlot() = Ref<GameMgr>(this);
  GameObject::DontDestroyOnLoad(gameObject());
}

void GameMgr::OnDestroy() {
  // Only the registered controller clears the slot, so destroying an older one leaves a newer one
  // reachable.
  if (InstanceSlot().Get() == this) InstanceSlot().Reset();
}

void GameMgr::Start() {
  InstantiateUIRoot();
  if (!runAtWindow) {
    GameInit();
    return;
  }
  // An empty record, not an absent one: LoadARMapCallBack returns early without a record, and the
  // model list answer writes its modelId into it.
  userARMapData = UserARMapData{};
  if (auto envelope = JsonValue::Parse(testData)) {
    if (const JsonValue* h = envelope->Find("header")) {
      if (auto parsed = FromJsonValue<Header>(*h)) header = *parsed;
    }
  } else if (!testData.empty()) {
    Debug::LogError("testData is not JSON");
  }
  LoadARMap(airPortCode, floor);
}

void GameMgr::InstantiateUIRoot() {
  if (!uiRootTemplate) {
    Debug::LogError("GameMgr: no UI root template; the module runs without UI");
    return;
  }
  GameObject* root = GameObject::Instantiate(*uiRootTemplate);
  UIMgr* ui = root->GetComponent<UIMgr>();
  (ui ? ui : root->AddComponent<UIMgr>())->Init();
}

void GameMgr::Update() {
  Input& input = World::Get().input();
  ActivityMgr* activity = ActivityMgr::Instance();
  // With no activity manager at all, Escape also leaves.
  if (input.GetKeyDown(Key::Escape) && !(activity && activity->isPlaying)) NetWorkManager::Instance()->UnityCancle();
  if (input.GetKeyDown(Key::Space)) MapLocateSucceed();
  SignalDamping();
}

float GameMgr::Now() const { return static_cast<float>(World::Get().time().time()); }

void GameMgr::GameInit() {
  NetWorkManager::Instance()->UnityCallNativeEn([] { NetWorkManager::Instance()->UnityCallNativeBarHeight(nullptr); });
}

void GameMgr::SendEnToUnity(const std::string& jsondata) {
  Debug::LogError("接收到原生发送给Unity的环境信息:" + jsondata);
  ChooseEnvironment(FromJson<NativeEnvironmentDaga>(jsondata));
  NetWorkManager* net = NetWorkManager::Instance();
  // An answer that does not parse leaves apiUrl as it was, so an address from an earlier answer
  // still lets the exchange go on. While apiUrl is empty, each answer sends the environment
  // request again.
  if (apiUrl.empty()) {
    Debug::LogError("apiUrl为空");
    net->UnityCallNativeEn([] { NetWorkManager::Instance()->UnityCallNativeBarHeight(nullptr); });
    return;
  }
  net->UnityCallNativeHeader([] { NetWorkManager::Instance()->UnityArMapData(); });
}

// iPhone delivers the backend address in value, other platforms in apiUrl. On Android value also
// picks the web paths: "test126" gives the test pair and "pro" the production pair, while an
// unlisted value keeps the current pair and still takes apiUrl.
void GameMgr::ChooseEnvironment(const std::optional<NativeEnvironmentDaga>& environment) {
  RuntimePlatform platform = Platform();
  if (platform == RuntimePlatform::IPhonePlayer) {
    if (environment) apiUrl = environment->value;
    return;
  }
  if (platform != RuntimePlatform::Android) {
    if (environment) apiUrl = environment->apiUrl;
    return;
  }
  if (!environment) {
    Debug::LogError("获取Android环境失败");
    return;
  }
  const std::string& value = environment->value;
  if (value == "test122" || value == "test126" || value == "dev") {
    webStorePath = PelorinConfig::webStorePath_Test();
    webVideoPath = PelorinConfig::webVideoPath_Test();
  } else if (value == "pro") {
    webStorePath = PelorinConfig::webStorePath_Pro();
    webVideoPath = PelorinConfig::webVideoPath_Pro();
  }
  apiUrl = environment->apiUrl;
}

void GameMgr::SendHeaderToUnity(const std::string& jsondata) {
  Debug::LogError("Unity接收到原生发送的Header" + jsondata);
  auto answer = FromJson<HeaderRequestData>(jsondata);
  if (!answer) return;
  header = answer->value;
  const std::string hash = answer->hash;
  Debug::LogError("接收到hash" + hash);
  auto logPending = [&] {
    Debug::LogError("保存需要回调的方法方法名SendHeaderToUnity长度" + std::to_string(actionDic.size()) + "hash:" + hash);
  };
  logPending();
  auto it = actionDic.find(hash);
  if (it != actionDic.end()) {
    std::function<void()> continuation = std::move(it->second);
    // Erased before the call, so a second answer with the same hash, even one arriving during the
    // call, finds nothing to run.
    actionDic.erase(it);
    if (continuation) continuation();
  }
  logPending();
}

void GameMgr::SendARDataToUnity(const std::string& jsondata) {
  Debug::LogError("Unity接收到原生发送的进入AR数据：" + jsondata);
  // Text that does not parse clears the earlier map data too, and LoadARMapCallBack then stops at
  // its check.
  userARMapData = FromJson<UserARMapData>(jsondata);
  if (userARMapData) LoadARMap(userARMapData->airportCode, userARMapData->floor);
}

void GameMgr::SendBarHeightToUnity(const std::string& jsondata) {
  Debug::LogError("接收到原生发送的BarHeight" + jsondata);
  auto barHeight = FromJson<BarHeight>(jsondata);
  UIPanelMgr* panels = UIPanelMgr::Instance();
  UIMainPanel* main = panels ? panels->m_MainPanel.Get() : nullptr;
  // The height is not stored: if the main panel does not exist yet, this answer has no effect.
  if (barHeight && main) main->SetBarHeight(static_cast<float>(barHeight->height));
}

void GameMgr::SendDataToWeb(const std::string& jsondata) { Debug::LogError("接收到安卓发送给H5的数据:" + jsondata); }

}  // namespace pel
