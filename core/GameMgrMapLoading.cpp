// GameMgr: the floor's model list, its floor models and the placement of its scene list.
#include <charconv>
#include <set>

#include "backend/NetWorkManager.h"
#include "content/ResourceManager.h"
#include "core/GameMgr.h"
#include "core/GlobalValues.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "frontends/SelectScene.h"
#include "ui/UILoadSliderPanel.h"
#include "ui/UIPanelMgr.h"

namespace pel {
namespace {

// The whole text must be one number that fits an int: "12a", " 12", "+12" and an empty text all
// fail, while "-12" passes.
bool ParseDecimal(std::string_view text, int& out) {
  const char* end = text.data() + text.size();
  auto [stop, error] = std::from_chars(text.data(), end, out);
  return !text.empty() && error == std::errc() && stop == end;
}

/// "120&35": map id and point id; false unless exactly two decimal integers joined by '&'.
bool ParseProjectId(const std::string& projectId, int& mapId, int& poiId) {
  // Splits at the first '&', so "120&35" gives 120 and 35, while "1&2&3" fails because "2&3" is
  // not a number.
  const size_t amp = projectId.find('&');
  if (amp == std::string::npos) return false;
  std::string_view text(projectId);
  return ParseDecimal(text.substr(0, amp), mapId) && ParseDecimal(text.substr(amp + 1), poiId);
}

void OnModelList(const std::optional<ModelListByAirport>& list) {
  GameMgr* self = GameMgr::Instance();
  if (!self || !list) return;
  for (const ModelListItem& entry : list->modelList) {
    int mapId = 0;
    int poiId = 0;
    if (!ParseProjectId(entry.projectId, mapId, poiId)) {
      Debug::LogError("projectId is not two decimal integers joined by '&': \"" + entry.projectId +
                      "\"; the model list stops here");
      return;
    }
    // Copied only now: a refused entry must not put its model's content on a loaded floor.
    if (self->userARMapData) {
      self->userARMapData->modelId = entry.modelId;
      self->userARMapData->projectId = entry.projectId;
    }
    GlobalValues::MapID = mapId;
    GlobalValues::PoiID = poiId;
    Debug::Log("MapId" + std::to_string(mapId));
    Debug::Log("PoiID" + std::to_string(poiId));
    ResourceManager* resources = ResourceManager::Instance();
    Routine load = resources->LoadNetWorkGround(entry.modelUrl, [] {
      if (GameMgr* game = GameMgr::Instance()) game->LoadARMapCallBack();
    });
    resources->StartRoutine(std::move(load));
  }
}

void OnSceneList(const std::optional<SceneListByModel>& answer) {
  GameMgr* self = GameMgr::Instance();
  if (!self || !answer) return;
  // An empty floor still loads: the user sees it, and the loading screen does not wait for ever.
  if (answer->sceneList.empty()) Debug::LogError("the floor's scene list is empty: nothing to place");
  self->StartRoutine(self->LoadSceneProp(answer->sceneList));
}

}  // namespace

void GameMgr::LoadARMap(const std::string& airportCode, const std::string& floorName) {
  NetWorkManager::Instance()->QueryModelListByAirport(airportCode, floorName, OnModelList);
}

// Runs once a floor model is in place. The scene list is requested only from the header
// continuation, so that request goes out with newly received headers.
void GameMgr::LoadARMapCallBack() {
  if (!userARMapData) return;
  NetWorkManager::Instance()->UnityCallNativeHeader([] {
    GameMgr* self = GameMgr::Instance();
    // Checked again because a host message can clear the map data while the header answer is
    // pending.
    if (!self || !self->userARMapData) return;
    NetWorkManager::Instance()->QuerySceneListByModel(self->userARMapData->modelId, OnSceneList);
  });
}

Routine GameMgr::LoadSceneProp(std::vector<SceneListItem> resultData) {
  m_arCount = static_cast<int>(resultData.size());
  const Time& clock = World::Get().time();
  double sliceStart = clock.realtimeSinceStartup();
  std::set<int> placed;
  for (const SceneListItem& item : resultData) {
    // The backend listing an item twice must not put two copies on the floor.
    const int id = item.sceneInfo.arSceneId;
    if (id != 0 && !placed.insert(id).second) {
      Debug::LogError("scene item " + std::to_string(id) + " is listed twice: placed once");
      continue;
    }
    if (clock.realtimeSinceStartup() - sliceStart >= placementSliceSeconds) {
      co_await WaitNextFrame{};
      sliceStart = clock.realtimeSinceStartup();
    }
    const std::string& type = item.sceneInfo.sceneType;
    if (type == "target") {
      InitNavigationTarget(item);
    } else if (type == "props" || type == "game") {
      Routine place = InitProps(item);
      co_await place;
    } else if (type == "advertise") {
      Routine place = InitAdvertise(item);
      co_await place;
    }
  }
  co_await WaitSeconds{0.1};
  if (SelectScene* selector = SelectScene::Instance()) selector->EnterScene();
  UIPanelMgr* panels = UIPanelMgr::Instance();
  if (UILoadSliderPanel* loading = panels ? panels->m_LoadSliderPanel.Get() : nullptr) loading->SetSliderLoadValue(1);
}

}  // namespace pel
