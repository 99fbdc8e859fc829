#pragma once
// The application controller: the host handshake and the state of the host bridge.
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "backend/BackendRecords.h"
#include "core/HostRecords.h"
#include "engine/core/GameObject.h"

namespace pel {

class GameMgr : public Behaviour<GameMgr> {
 public:
  /// The single controller, or null before one is created.
  static GameMgr* Instance();

  /// The last headers received from the host, replaced whole by every answer.
  Header header;
  std::string apiUrl;
  std::string webStorePath;
  std::string webVideoPath;
  /// The last map data received; absent when none came or it did not parse.
  std::optional<UserARMapData> userARMapData;
  /// Continuations of pending header requests, by request hash.
  std::map<std::string, std::function<void()>> actionDic;
  /// Desktop test mode: nothing is exchanged with the host.
  bool runAtWindow = false;
  /// Coupon details already fetched, by coupon id; never cleared.
  std::map<int, Coupon> couponDic;
  /// Airport and floor used in desktop test mode.
  std::string airPortCode = "SHA";
  std::string floor = "F2";
  /// A request envelope in JSON whose header is used in desktop test mode.
  std::string testData;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  /// Starts the host handshake: environment request, then bar height request.
  void GameInit();

  // Receivers the host calls by name, each with one JSON text.
  void SendEnToUnity(const std::string& jsondata);
  void SendHeaderToUnity(const std::string& jsondata);
  void SendARDataToUnity(const std::string& jsondata);
  void SendBarHeightToUnity(const std::string& jsondata);
  void SendDataToWeb(const std::string& jsondata);

 private:
  void ChooseEnvironment(const std::optional<NativeEnvironmentDaga>& environment);
};

}  // namespace pel
