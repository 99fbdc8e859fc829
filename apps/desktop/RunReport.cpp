#include "apps/desktop/RunReport.h"

#include <fstream>

#include "apps/desktop/Timeline.h"
#include "core/GameMgr.h"
#include "core/GlobalDataTools.h"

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

}  // namespace

JsonValue BuildReport(bool loaded, const Timeline& timeline, const std::string& outcome) {
  JsonValue report = JsonValue::MakeObject();
  report.Set("loaded", loaded);
  report.Set("outcome", outcome);
  GameMgr* game = GameMgr::Instance();
  report.Set("arCount", game ? game->m_arCount : 0);
  report.Set("placed", Placed());
  report.Set("lists", Lists());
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
