/*
 * Turns the module's requests into messages for the host app and JSON POSTs to the backend. Host
 * messages pass through SendToHost, which drops them off Android or when GameMgr runs in window
 * mode. Backend queries pass through Call, which wraps the request with GameMgr's current header
 * and starts PostUrl as a routine that waits for the answer. The store queries go through
 * UnityCallNativeHeader first, so their Call runs, and copies the header, only when the parked
 * action is run. Ordinary progress is logged with LogError too, so an error line here need not
 * mean a failure.
 */
#include "backend/NetWorkManager.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <memory>

#include "backend/PelorinConfig.h"
#include "core/GameMgr.h"
#include "core/GlobalDataTools.h"
#include "core/PelorinSettings.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Debug.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/host/HostBridge.h"
#include "engine/net/Http.h"
#include "engine/text/Utf16.h"

namespace pel {
namespace {

bool OnAndroid() { return World::Get().application().platform() == RuntimePlatform::Android; }

// Without a precision, to_chars writes the fewest digits that read back as the same value,
// whatever the locale. It adds no terminating zero, so result.ptr marks the end.
template <class T>
std::string ShortestText(T value) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

/// A random number in [-1, 1] followed by the local-time milliseconds since 1970.
std::string NewRequestHash() {
  const float r = Random::Range(-1.0f, 1.0f);
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // tm_gmtoff is in seconds east of UTC: at UTC+8 it is 28800, which adds 28,800,000 ms.
  double ms = std::chrono::duration<double, std::milli>(now.time_since_epoch()).count() +
              static_cast<double>(local.tm_gmtoff) * 1000.0;
  // Joined without a separator: 0.5 and 1700000000000.25 give "0.51700000000000.25".
  return ShortestText(r) + ShortestText(ms);
}

// "abcdefgh" becomes "abcd…"; an empty secret stays empty, so the log still shows that it was not
// set.
std::string Mask(const std::string& secret) {
  if (secret.empty()) return secret;
  return Utf16Substring(secret, 0, 4) + "…";
}

}  // namespace

// Searches on each call and caches no pointer, so an instance that is gone is replaced by the next
// call.
NetWorkManager* NetWorkManager::Instance() {
  if (auto* existing = GameObject::FindObjectOfType<NetWorkManager>()) return existing;
  GameObject* holder = GameObject::Create("NetWorkManager");
  GameObject::DontDestroyOnLoad(holder);
  return holder->AddComponent<NetWorkManager>();
}

void NetWorkManager::SendToHost(const std::string& kind, const std::string& payload) {
  GameMgr* game = GameMgr::Instance();
  // Without a GameMgr the message still goes out on Android.
  if (!OnAndroid() || (game && game->runAtWindow)) return;
  HostOf(World::Get()).CallNative(kind, payload);
}

// ---- host messages ----

void NetWorkManager::UnityCallNativeEn(std::function<void()> action) {
  Debug::LogError("Unity请求原生环境");
  SendToHost("unityCallEn", "");
  if (action) action();
}

void NetWorkManager::UnityCallNativeBarHeight(std::function<void()> /*action*/) {
  Debug::LogError("Unity请求BarHeight");
  SendToHost("unityCallBarHeight", "");
}

void NetWorkManager::UnityCallNativeHeader(std::function<void()> action) {
  if (!action) return;
  GameMgr* game = GameMgr::Instance();
  // There is nowhere to park the action without a GameMgr, so it is dropped, not run.
  if (!game) {
    Debug::LogError("Unity请求NativeHeader: no GameMgr");
    return;
  }
  // SendToHost would drop the request in this mode and no answer would follow, so the action runs
  // before this method returns, with the headers as they are.
  if (game->runAtWindow) {
    action();
    return;
  }
  HeaderRequestData request;
  request.hash = NewRequestHash();
  // Parked before the message is sent, so that even an immediate answer finds its action under the
  // hash.
  game->actionDic.try_emplace(request.hash, std::move(action));
  Debug::LogError("Unity请求NativeHeader+hash:" + request.hash);
  SendToHost("unityCallHeader", ToJson(request));
}

void NetWorkManager::UnityArMapData() {
  Debug::LogError("Unity请求Native进入AR的保存数据");
  SendToHost("unityArMapData", "");
}

namespace {

void HideMapRoot() {
  if (GameObject* root = GlobalDataTools::Instance().modleMapMgr.Get()) root->SetActive(false);
}

}  // namespace

void NetWorkManager::UnityCancle() {
  HideMapRoot();
  AssetBundle::UnloadAllAssetBundles(true);
  SendToHost("unityCancle", "");
}

// Hides the map like UnityCancle but leaves the asset bundles loaded; the last parameter is
// ignored.
void NetWorkManager::JumpNative(const std::string& pageName, const std::string& url, std::function<void()> /*action*/) {
  AREntity entity;
  entity.pageName = pageName;
  entity.url = url;
  const std::string json = ToJson(entity);
  HideMapRoot();
  SendToHost("jumpNative", json);
}

void NetWorkManager::UnityCallNativeCommen(const std::string& data) {
  Debug::LogError("Unity向Native发送消息：" + data);
  SendToHost("commenCallNative", data);
}

void NetWorkManager::_ShowAndroidToastMessage(const std::string& message) {
  if (!OnAndroid()) return;
  HostBridge& host = HostOf(World::Get());
  if (!host.HasCurrentActivity()) return;
  // The task may run after this method has returned, so it holds its own copy of the message; the
  // bridge is held by reference and must outlive the task.
  host.RunOnUiThread([&host, message] { host.ShowToast(message); });
}

// ---- backend ----

std::string NetWorkManager::FullAddress(const std::string& url) const {
  GameMgr* game = GameMgr::Instance();
  std::string base = game ? game->apiUrl : std::string();
  // In window mode "/ar/queryStoreInfo" is appended straight to debugServerUrl; otherwise it
  // becomes apiUrl + "/wireless/ar/queryStoreInfo".
  if (game && game->runAtWindow && url.find("http:") == std::string::npos) {
    return PelorinSettings::Current().debugServerUrl + url;
  }
  return base + PelorinConfig::PORT_17101 + url;
}

std::string NetWorkManager::MaskSecrets(const std::string& body) {
  auto value = JsonValue::Parse(body);
  if (!value || !value->Find("header")) return body;
  // A copy, so the shortened values reach the log text only through the Set after the loop.
  JsonValue header = *value->Find("header");
  for (const char* key : {"token", "sign"}) {
    if (const JsonValue* secret = header.Find(key); secret && secret->kind() == JsonValue::Kind::String) {
      header.Set(key, Mask(secret->asString()));
    }
  }
  value->Set("header", header);
  return value->Dump();
}

// The texts are taken by value because the coroutine outlives the call: references to Call's
// temporary JSON would dangle after the first suspension.
Routine NetWorkManager::PostUrl(std::string url, std::string postData, std::function<void(const std::string&)> action) {
  const std::string address = FullAddress(url);
  Debug::LogError("请求后台参数:" + address + "--" + MaskSecrets(postData));
  // Shared with the HTTP callback, which can then still write its answer if this routine is
  // destroyed while waiting.
  auto answer = std::make_shared<std::optional<HttpResponse>>();
  HttpClient::Of(World::Get()).PostText(address, postData, "application/json",
                                        [answer](const HttpResponse& r) { *answer = r; });
  WaitUntil arrived{[answer] { return answer->has_value(); }};
  co_await arrived;
  const HttpResponse& response = **answer;
  if (response.networkError) {
    Debug::LogError("后台接口访问出错" + address + "--" + response.error);
    _ShowAndroidToastMessage(response.error);
    co_return;
  }
  Debug::LogError("获取后台返回数据" + address + "--" + response.text());
  if (action) action(response.text());
}

// Private and defined here, so its uses must stay in this source file. `answerLog` is kept as a
// bare pointer until the answer arrives: pass a string literal, or null for no log line.
template <class Request, class Result>
void NetWorkManager::Call(const char* path, const Request& request, const char* answerLog, Callback<Result> action) {
  RequestBaseDTO<Request> envelope;
  if (GameMgr* game = GameMgr::Instance()) envelope.header = game->header;
  envelope.request = request;
  StartRoutine(PostUrl(path, ToJson(envelope), [answerLog, action](const std::string& text) {
    if (answerLog) Debug::LogError(answerLog + text);
    auto result = FromJson<ResultBaseDTO<Result>>(text);
    // An answer that does not parse ends here without calling `action`; one that parses may still
    // hand it an empty result.
    if (!result) return;
    if (action) action(result->resultData);
  }));
}

void NetWorkManager::QueryModelListByAirport(const std::string& airportCode, const std::string& floor,
                                             Callback<ModelListByAirport> action) {
  Call(PelorinConfig::queryModelListByAirportURL, QueryModelListByAirportRequest{airportCode, floor},
       "查询机场模型返回结果：", std::move(action));
}

void NetWorkManager::QuerySceneListByModel(int modelId, Callback<SceneListByModel> action) {
  Call(PelorinConfig::querySceneListByModelURL, QuerySceneListByModelRequest{modelId}, nullptr, std::move(action));
}

void NetWorkManager::QueryCouponInfo(int couponId, Callback<Coupon> action) {
  // The coupon is stored before `action` runs, so `action` can already look it up in couponDic.
  Callback<Coupon> keep = [action](const std::optional<Coupon>& coupon) {
    GameMgr* game = GameMgr::Instance();
    if (coupon && game) game->couponDic.try_emplace(coupon->couponId, *coupon);
    if (action) action(coupon);
  };
  Call(PelorinConfig::queryCouponInfoURL, QueryCouponInfoRequest{couponId}, "查询优惠券信息", std::move(keep));
}

void NetWorkManager::QueryCouponAvailable(int sceneId, int couponId, Callback<CouponAvailable> action) {
  // The record takes couponId first, the reverse of this method's parameters; both are ints, so a
  // swap would compile.
  Call(PelorinConfig::queryCouponAvailable, QueryCouponAvailableRequest{couponId, sceneId},
       "查询优惠券是否可用返回数据", std::move(action));
}

void NetWorkManager::GainCoupon(int sceneId, const std::vector<int>& couponIds, Callback<pel::GainCoupon> action) {
  GainCouponRequest request{couponIds, sceneId};
  // This envelope serves only the log line; Call builds its own for sending.
  RequestBaseDTO<GainCouponRequest> envelope;
  if (GameMgr* game = GameMgr::Instance()) envelope.header = game->header;
  envelope.request = request;
  Debug::LogError(MaskSecrets(ToJson(envelope)));
  Call(PelorinConfig::gainCouponURL, request, "领券接口返回结果：", std::move(action));
}

void NetWorkManager::QueryStoreId(Component* storeController,
                                  std::function<void(Component*, const std::optional<QueryStoreID>&)> action) {
  // The action may stay parked for long, so both objects are held as Refs and checked when it
  // runs. A store gone by then gives an empty name in the request and a null component in the
  // callback.
  Ref<Component> store(storeController);
  Ref<NetWorkManager> self(this);
  UnityCallNativeHeader([self, store, action] {
    if (!self) return;
    QueryStoreIdRequest request{store ? store->gameObject()->name() : std::string()};
    Callback<QueryStoreID> back = [store, action](const std::optional<QueryStoreID>& result) {
      if (action) action(store.Get(), result);
    };
    self->Call(PelorinConfig::queryStoreIdURL, request, "查询店铺ID返回结果", std::move(back));
  });
}

void NetWorkManager::QueryStoreInfo(int storeId, Callback<StoreInfo> action) {
  Ref<NetWorkManager> self(this);
  UnityCallNativeHeader([self, storeId, action] {
    // If the manager is gone when the headers arrive, nothing is sent and `action` is not called.
    if (self) self->Call(PelorinConfig::queryStoreInfoURL, QueryStoreInfoRequest{storeId}, "查询店铺详情返回结果", action);
  });
}

}  // namespace pel
