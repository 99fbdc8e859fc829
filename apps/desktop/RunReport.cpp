/*
 * Builds the JSON report of a run and writes it to a file. Small helpers read the scene, the
 * module's lists, the UI and the navigation service as they stand at the call, and BuildReport
 * joins their values with the records its caller passes in. Where the map, the UI or the service
 * is missing they give zeros or empty lists, so the report has the same top-level keys for a run
 * that never loaded. It has to be built while the scene still stands, or the counts would not
 * describe the run.
 */
#include "apps/desktop/RunReport.h"

#include <fstream>

#include "apps/desktop/MediaWatcher.h"
#include "apps/desktop/NavigationRecord.h"
#include "apps/desktop/Timeline.h"
#include "core/GameMgr.h"
#include "core/GlobalDataTools.h"
#include "engine/core/World.h"
#include "ui/UIMgr.h"

namespace pel::desktop {
namespace {

/// Children that are on: the floor model's own screens stay off until an item places them.
JsonValue Placed() {
  // Tests each child's own switch, so items count as placed even while the map above them is off;
  // "mapShown" tells that apart. A root that is not found counts 0.
  JsonValue placed = JsonValue::MakeObject();
  GameObject* map = GlobalDataTools::Instance().modleMapMgr.Get();
  for (const char* root : {"TargetsRoot", "PropsRoot", "AdvertiseRoot", "VideosRoot", "GifRoot"}) {
    Transform* found = map ? map->transform().Find(root) : nullptr;
    int count = 0;
    for (int i = 0; found && i < found->childCount(); ++i) count += found->GetChild(i)->gameObject()->activeSelf() ? 1 : 0;
    placed.Set(root, count);
  }
  return placed;
}

// Sizes of the module's lists, whether or not an entry has an object in the scene, so they can be
// held against the counts in "placed".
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
  // Unlike Placed, this asks for the whole chain of parents to be on, so no prop is awake while
  // the map is hidden.
  JsonValue awake = JsonValue::MakeArray();
  GameObject* map = GlobalDataTools::Instance().modleMapMgr.Get();
  Transform* props = map ? map->transform().Find("PropsRoot") : nullptr;
  for (int i = 0; props && i < props->childCount(); ++i) {
    Transform* first = props->GetChild(i)->GetChild(0);
    if (first && first->gameObject()->activeInHierarchy()) awake.Push(props->GetChild(i)->gameObject()->name());
  }
  return awake;
}

/// Names of the children of the UI registry at `path` whose objects are on (a hidden panel may
/// stay on).
JsonValue ShownUnder(const char* path) {
  // The path is looked up from the UI manager's own transform. A child under a switched-off parent
  // is left out, even if its own switch is on.
  JsonValue shown = JsonValue::MakeArray();
  UIMgr* ui = UIMgr::Instance();
  Transform* registry = ui ? ui->transform().Find(path) : nullptr;
  for (int i = 0; registry && i < registry->childCount(); ++i) {
    GameObject* child = registry->GetChild(i)->gameObject();
    if (child->activeInHierarchy()) shown.Push(child->name());
  }
  return shown;
}

JsonValue Grants(const std::vector<GrantShown>& grants) {
  JsonValue list = JsonValue::MakeArray();
  for (const GrantShown& g : grants) {
    JsonValue grant = JsonValue::MakeObject();
    grant.Set("prop", g.prop);
    grant.Set("couponId", g.couponId);
    grant.Set("granted", g.granted);
    grant.Set("shown", g.shown);
    list.Push(std::move(grant));
  }
  return list;
}

// The keys repeat the record's field names, and the values go in as recorded, with nothing rounded
// or worked out here.
JsonValue NavigationRun(const NavigationRecord& record) {
  JsonValue navigation = JsonValue::MakeObject();
  navigation.Set("target", record.target);
  navigation.Set("source", record.source);
  navigation.Set("throughPanel", record.throughPanel);
  navigation.Set("stopped", record.stopped);
  navigation.Set("distanceShown", record.distanceShown);
  navigation.Set("arrived", record.arrived);
  navigation.Set("seconds", record.seconds);
  navigation.Set("distanceWalked", record.distanceWalked);
  navigation.Set("routeLength", record.routeLength);
  navigation.Set("guideWalked", record.guideWalked);
  navigation.Set("guideAhead", record.guideAhead);
  navigation.Set("guideInView", record.guideInView);
  navigation.Set("ribbonInView", record.ribbonInView);
  return navigation;
}

/// The scenario's navigation runs in order; empty when none was started.
JsonValue NavigationRuns() {
  // The world is asked for only once it is known to exist. The choice in the loop below yields a
  // copy of the runs, or an empty list without the service, and the loop keeps that copy alive
  // until it ends.
  const NavigationRecords* records = World::Exists() ? World::Get().FindService<NavigationRecords>() : nullptr;
  JsonValue runs = JsonValue::MakeArray();
  for (const NavigationRecord& record : records ? records->runs : std::vector<NavigationRecord>{}) runs.Push(NavigationRun(record));
  return runs;
}

}  // namespace

JsonValue BuildReport(bool loaded, const Timeline& timeline, const std::string& outcome,
                      const std::vector<GrantShown>& grants, const JsonValue& games, const LocateSummary& locate) {
  JsonValue report = JsonValue::MakeObject();
  report.Set("loaded", loaded);
  report.Set("outcome", outcome);
  // May be null when the module never came up; its numbers are then reported as 0.
  GameMgr* game = GameMgr::Instance();
  report.Set("arCount", game ? game->m_arCount : 0);
  report.Set("placed", Placed());
  report.Set("lists", Lists());
  GameObject* map = GlobalDataTools::Instance().modleMapMgr.Get();
  report.Set("mapShown", map && map->activeInHierarchy());
  report.Set("signalIndex", game ? game->signalIndex : 0);
  report.Set("awake", AwakeProps());
  report.Set("media", MediaReport());
  report.Set("activePanels", ShownUnder("Canvas/UI/UIPanelMgr"));
  report.Set("activeTips", ShownUnder("Canvas/UI/UITipsMgr"));
  report.Set("grants", Grants(grants));
  JsonValue runs = NavigationRuns();
  // The last run again under its own key, or a default value when there was none. This must come
  // before the next line, which moves `runs` away.
  report.Set("navigation", runs.items().empty() ? JsonValue() : runs.items().back());
  report.Set("navigations", std::move(runs));
  report.Set("games", games);
  report.Set("located", locate.located);
  report.Set("firstFixSeconds", locate.firstFixSeconds);
  report.Set("signalMax", locate.signalMax);
  report.Set("positionErrorMedianMetres", locate.positionErrorMedianMetres);
  report.Set("positionErrorMaxMetres", locate.positionErrorMaxMetres);
  report.Set("fixes", locate.fixes);
  report.Set("notPositioned", locate.notPositioned);
  report.Set("localiser", locate.localiser);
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

// Replaces an earlier report at `path`. A file that cannot be opened needs no test of its own,
// since writing to a failed stream does nothing and the failure lasts until the check at the end.
bool WriteReport(const std::string& path, const JsonValue& report, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << report.Dump() << '\n';
  // Closing flushes what is still buffered, so a disk that fills up at the last moment shows in
  // the stream's state before it is tested.
  out.close();
  if (!out) error = "cannot write the report to " + path;
  return static_cast<bool>(out);
}

}  // namespace pel::desktop
