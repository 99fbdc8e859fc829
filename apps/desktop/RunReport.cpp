#include "apps/desktop/RunReport.h"

#include <fstream>

#include "apps/desktop/Timeline.h"
#include "core/GameMgr.h"
#include "core/GlobalDataTools.h"
#include "ui/UIMgr.h"

namespace pel::desktop {
namespace {

JsonValue Placed() {
  JsonValue placed = JsonValue::MakeObject();
  GameObject* map = GlobalDataTools::Instance().modleMapMgr.Get();
  for (const char* root : {"TargetsRoot", "PropsRoot", "AdvertiseRoot", "VideosRoot", "GifRoot"}) {
    Transform* found = map ? map->transform().Find(root) : nullptr;
    placed.Set(root, found ? found->childCount() : 0);
  }
  return placed;
}

JsonValue Lists() {
  GlobalDataTools& tools = GlobalDataTools::Instance();
  JsonValue lists = JsonValue::MakeObject();
  lists.Set("targetList", static_cast<int>(tools.targetList.size()));
  lists.Set("advertiseList", static_cast<int>(tools.advertiseList.size()));
  lists.Set("propList", static_cast<int>(tools.propList.size()));
  return lists;
}

/// Names of the placed props that are awake (their first child on).
JsonValue AwakeProps() {
  JsonValue awake = JsonValue::MakeArray();
  GameObject* map = GlobalDataTools::Instance().modleMapMgr.Get();
  Transform* props = map ? map->transform().Find("PropsRoot") : nullptr;
  for (int i = 0; props && i < props->childCount(); ++i) {
    Transform* first = props->GetChild(i)->GetChild(0);
    if (first && first->gameObject()->activeInHierarchy()) awake.Push(props->GetChild(i)->gameObject()->name());
  }
  return awake;
}

/// Names of the UI panels whose objects are on (a hidden panel may stay on).
JsonValue ShownPanels() {
  JsonValue shown = JsonValue::MakeArray();
  UIMgr* ui = UIMgr::Instance();
  Transform* panels = ui ? ui->transform().Find("Canvas/UI/UIPanelMgr") : nullptr;
  for (int i = 0; panels && i < panels->childCount(); ++i) {
    GameObject* panel = panels->GetChild(i)->gameObject();
    if (panel->activeInHierarchy()) shown.Push(panel->name());
  }
  return shown;
}

}  // namespace

JsonValue BuildReport(bool loaded, const Timeline& timeline, const std::string& outcome, const LocateSummary& locate) {
  JsonValue report = JsonValue::MakeObject();
  report.Set("loaded", loaded);
  report.Set("outcome", outcome);
  GameMgr* game = GameMgr::Instance();
  report.Set("arCount", game ? game->m_arCount : 0);
  report.Set("placed", Placed());
  report.Set("lists", Lists());
  GameObject* map = GlobalDataTools::Instance().modleMapMgr.Get();
  report.Set("mapShown", map && map->activeInHierarchy());
  report.Set("signalIndex", game ? game->signalIndex : 0);
  report.Set("awake", AwakeProps());
  report.Set("activePanels", ShownPanels());
  report.Set("located", locate.located);
  report.Set("firstFixSeconds", locate.firstFixSeconds);
  report.Set("signalMax", locate.signalMax);
  report.Set("positionErrorMedianMetres", locate.positionErrorMedianMetres);
  report.Set("fixes", locate.fixes);
  JsonValue events = JsonValue::MakeArray();
  for (const TimelineEvent& e : timeline.events()) {
    JsonValue event = JsonValue::MakeObject();
    event.Set("t", e.t);
    event.Set("event", e.event);
    events.Push(std::move(event));
  }
  report.Set("timeline", std::move(events));
  return report;
}

bool WriteReport(const std::string& path, const JsonValue& report, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << report.Dump() << '\n';
  out.close();
  if (!out) error = "cannot write the report to " + path;
  return static_cast<bool>(out);
}

}  // namespace pel::desktop
