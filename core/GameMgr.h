#pragma once
// The application controller: the host handshake, map loading and content placement, and the
// locate state kept from the stream of location fixes.
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/BackendRecords.h"
#include "core/HostRecords.h"
#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/ui/UIEvent.h"
#include "engine/ui/Sprite.h"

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

  /// Raised with false on each accepted location fix and with true on each loss.
  UIEvent<bool> MapLocatedEvent;
  /// Scene settings: the UI root, instantiated at start, and the navigation destination.
  std::shared_ptr<GameObject> uiRootTemplate;
  std::shared_ptr<GameObject> navigationTargetTemplate;
  /// Scene settings read by the media props.
  std::vector<std::shared_ptr<Material>> fxMats;
  std::shared_ptr<Material> daoshiMat;
  /// The two states of the store comment button.
  std::array<std::shared_ptr<Sprite>, 2> commentSprites;

  /// Signal level, 0 to the number of icons minus one.
  int signalIndex = 0;
  /// Frame-clock seconds of the decay's reference time.
  float m_lastLocatedTime = 0;
  /// A fix has been accepted since start or since the last loss.
  bool m_hasLocated = false;
  /// Number of content items of the floor.
  int m_arCount = 0;
  /// Frame-clock seconds of the last accepted fix.
  float m_locateTime = -2;
  /// Wall-clock seconds a frame may spend placing content before the rest waits for the next
  /// frame, so a floor of thousands of cached items loses no frames.
  double placementSliceSeconds = 0.004;

  void Awake() override;
  void Start() override;
  /// The back key (Escape) leaves unless the activity panel plays; Space is a test fix; decay.
  void Update() override;
  void OnDestroy() override;

  /// Starts the host handshake: environment request, then bar height request.
  void GameInit();

  // ---- map loading ----
  /// Asks for the floor's model list and downloads each entry's floor model.
  void LoadARMap(const std::string& airportCode, const std::string& floorName);
  /// The floor model is in place: fresh header, then the scene list.
  void LoadARMapCallBack();
  /// Places every content item in list order, in slices of `placementSliceSeconds` a frame, then
  /// enters the AR scene and fills the loading bar.
  Routine LoadSceneProp(std::vector<SceneListItem> resultData);

  // ---- content placement ----
  void InitNavigationTarget(const SceneListItem& item);
  /// Loads and places every model of a "props" or "game" item, one after the other.
  Routine InitProps(SceneListItem item);
  void LoadPropBackCall(const std::shared_ptr<GameObject>& prefab, const SceneListItem& item);
  void LoadPropTexture(GameObject& obj, const SceneListItem& item);

  // ---- advertising placement ----
  /// Places one "advertise" item by its adType: "pic" boards, "video" and "gif" screens of the
  /// floor model, the "audio" guide figure; other kinds place nothing.
  Routine InitAdvertise(SceneListItem item);
  /// A picture board under "AdvertiseRoot", listed in advertiseList.
  void LoadAdvertiseBackCall(const std::shared_ptr<GameObject>& prefab, const SceneListItem& item);
  /// A guide figure under "AdvertiseRoot", not listed.
  void LoadDoShiBackCall(const std::shared_ptr<GameObject>& prefab, const SceneListItem& item);
  /// The floor model's video screen named after the item, moved to the item's pose and listed.
  void InitVideoController(const SceneListItem& item);
  /// The same for the GIF screen under "GifRoot".
  void InitGifController(const SceneListItem& item);

  // ---- locate state ----
  void MapLocateSucceed();
  void SignalDamping();
  void SignalLostCount();
  void SignalLost();

  // Receivers the host calls by name, each with one JSON text.
  void SendEnToUnity(const std::string& jsondata);
  void SendHeaderToUnity(const std::string& jsondata);
  void SendARDataToUnity(const std::string& jsondata);
  void SendBarHeightToUnity(const std::string& jsondata);
  void SendDataToWeb(const std::string& jsondata);

 private:
  void ChooseEnvironment(const std::optional<NativeEnvironmentDaga>& environment);
  void InstantiateUIRoot();
  float Now() const;
};

}  // namespace pel
