#pragma once
// Everything the module sends out: host messages and backend calls.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendRecords.h"
#include "engine/core/GameObject.h"

namespace pel {

class NetWorkManager : public Behaviour<NetWorkManager> {
 public:
  template <class Result>
  using Callback = std::function<void(const std::optional<Result>&)>;

  /// The one instance: an existing one in the scene, or a new persistent "NetWorkManager".
  static NetWorkManager* Instance();

  // ---- host messages (sent on Android only, never in desktop test mode) ----
  /// "unityCallEn"; then runs `action` at once, on every platform.
  void UnityCallNativeEn(std::function<void()> action);
  /// "unityCallBarHeight"; `action` is ignored.
  void UnityCallNativeBarHeight(std::function<void()> action);
  /// Asks for fresh headers; `action` runs when the answer with the new hash arrives.
  void UnityCallNativeHeader(std::function<void()> action);
  void UnityArMapData();
  void UnityCancle();
  void JumpNative(const std::string& pageName, const std::string& url, std::function<void()> action);
  void UnityCallNativeCommen(const std::string& data);
  /// A short toast, Android only.
  void _ShowAndroidToastMessage(const std::string& message);

  // ---- backend ----
  /// Posts `postData` to the backend path `url`; `action` gets the answer text (any HTTP
  /// status) and is not called on a network failure.
  Routine PostUrl(std::string url, std::string postData, std::function<void(const std::string&)> action);

  void QueryModelListByAirport(const std::string& airportCode, const std::string& floor,
                               Callback<ModelListByAirport> action);
  void QuerySceneListByModel(int modelId, Callback<SceneListByModel> action);
  /// Adds the coupon to GameMgr's couponDic unless its id is there, then calls back.
  void QueryCouponInfo(int couponId, Callback<Coupon> action);
  void QueryCouponAvailable(int sceneId, int couponId, Callback<CouponAvailable> action);
  void GainCoupon(int sceneId, const std::vector<int>& couponIds, Callback<pel::GainCoupon> action);
  /// Requests fresh headers first; the callback gets the store controller back with the result.
  void QueryStoreId(Component* storeController,
                    std::function<void(Component*, const std::optional<QueryStoreID>&)> action);
  /// Requests fresh headers first.
  void QueryStoreInfo(int storeId, Callback<StoreInfo> action);

  /// The body with the host's token and sign shortened, for log lines.
  static std::string MaskSecrets(const std::string& body);

 private:
  void SendToHost(const std::string& kind, const std::string& payload);
  std::string FullAddress(const std::string& url) const;
  template <class Request, class Result>
  void Call(const char* path, const Request& request, const char* answerLog, Callback<Result> action);
};

}  // namespace pel
