/*
 * Turns a name written in a scenario step into one scene object, or into a line saying why it
 * cannot. FindNamed collects the content items afresh, walks the scene once to gather matches and
 * the names it passes, and then settles on an object, an error or a pending copy. TapTarget
 * narrows a whole item to something a finger can hit, and NamedWait turns a result that is not
 * usable yet into Running or Failed. The pointers come from the scene as it stands at the call,
 * and only NamedWait carries anything over: the time its wait began.
 */
#include "apps/desktop/SceneObjects.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "core/GlobalDataTools.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/text/Blank.h"
#include "engine/text/Nearest.h"
#include "engine/ui/RectTransform.h"
#include "props/PropControllerBase.h"

namespace pel::desktop {
namespace {

constexpr size_t kMostClose = 5;
const std::string kClone = "(Clone)";

/// The placed content items: the holders the content lists keep, and those of prop behaviours
/// that are in no list (the guide), named after the item as the lists' are.
std::set<const GameObject*> ContentItems() {
  std::set<const GameObject*> items;
  GlobalDataTools& data = GlobalDataTools::Instance();
  for (const auto* list : {&data.targetList, &data.advertiseList, &data.propList}) {
    for (const ItemData& entry : *list) {
      if (const GameObject* holder = entry.targetObj.Get()) items.insert(holder);
    }
  }
  GameObject::ForEachObjectOfType<PropControllerBase>(true, [&](PropControllerBase& prop) {
    const GameObject* holder = prop.gameObject();
    // The behaviour may sit one level below the item: when its own object is not called propName,
    // the parent is tried, and no further ancestor. A behaviour on "Body" under "Guide" with
    // propName "Guide" thus adds "Guide"; if the parent's name differs too, nothing is added.
    if (holder->name() != prop.propName && holder->transform().parent()) holder = holder->transform().parent()->gameObject();
    if (!prop.propName.empty() && holder->name() == prop.propName) items.insert(holder);
    return true;
  });
  return items;
}

/// Every object, the map content first, each once.
void ForEachObject(World& world, const std::function<void(GameObject&)>& visit) {
  GameObject* map = GlobalDataTools::Instance().modleMapMgr.Get();
  std::function<void(Transform&, bool)> walk = [&](Transform& t, bool inMap) {
    // The second pass, over the roots, stops at the map object, whose whole subtree the first pass
    // has already visited. Without this its objects would be matched twice.
    if (t.gameObject() == map && !inMap) return;
    visit(*t.gameObject());
    for (int i = 0; i < t.childCount(); ++i) walk(*t.GetChild(i), inMap);
  };
  if (map) walk(map->transform(), true);
  for (const auto& root : world.roots()) walk(root->transform(), false);
}

/// The outermost item holding `object` (a prop's visible part may carry the item's name too).
GameObject* ItemOf(const GameObject& object, const std::set<const GameObject*>& items) {
  GameObject* item = nullptr;
  // The climb goes on to the root instead of stopping at the first hit, so the last item found,
  // the outermost, wins.
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    if (items.contains(t->gameObject())) item = t->gameObject();
  }
  return item;
}

/// The names nearest `name`, a few of them.
std::string CloseNames(const std::string& name, const std::set<std::string>& names) {
  const std::vector<std::string> near = NearestWords(name, std::vector<std::string>(names.begin(), names.end()));
  std::string text;
  for (size_t i = 0; i < near.size() && i < kMostClose; ++i) text += (i ? ", \"" : "\"") + near[i] + "\"";
  return text;
}

// Lists the content items only when no name in the scene comes close to the one given.
std::string Unknown(const std::string& name, const std::set<std::string>& names, const std::set<std::string>& itemNames) {
  const std::string close = CloseNames(name, names);
  if (!close.empty()) return "no item or object named \"" + name + "\"; close: " + close;
  std::string items;
  for (const std::string& item : itemNames) items += (items.empty() ? "\"" : ", \"") + item + "\"";
  return "no item or object named \"" + name + "\"; the content items are " + (items.empty() ? "none" : items);
}

// One object the name fits. `item` is its outermost content item, or null outside the content;
// `isItem` marks an object that is itself that item and was matched by its own name.
struct Match {
  GameObject* object;
  GameObject* item;
  bool isItem;
};

std::string Ambiguous(const std::string& name, const std::vector<Match>& matches) {
  std::vector<std::string> places;
  for (const Match& m : matches) {
    const std::string place = m.item ? "\"" + m.item->name() + "\"" : "outside the content";
    if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
  }
  std::string text;
  // Joins the places as a sentence would: three of them read `"A", "B" and outside the content`.
  for (size_t i = 0; i < places.size(); ++i) text += (i == 0 ? "" : i + 1 == places.size() ? " and " : ", ") + places[i];
  return "\"" + name + "\" names objects in " + std::to_string(places.size()) + " places (" + text +
         "); name one as \"ITEM/" + name + "\"";
}

/// The match a step acts on: an item named as a whole, else the newest one shown, else the first.
GameObject* Chosen(const std::vector<Match>& matches) {
  // `matches` must not be empty, as the last line takes its front. Matches stand in walking order,
  // so the search for a shown object runs backwards and takes a later sibling as the newer one.
  for (const Match& m : matches) {
    if (m.isItem) return m.object;
  }
  for (auto m = matches.rbegin(); m != matches.rend(); ++m) {
    if (m->object->activeInHierarchy()) return m->object;
  }
  return matches.front().object;
}

}  // namespace

NamedObject FindNamed(World& world, const std::string& name) {
  const std::set<const GameObject*> items = ContentItems();
  const std::string trimmed = TrimBlanks(name);
  const size_t slash = name.find('/');
  // Splits at the first slash only: "Stand/A/B" means object "A/B" in item "Stand". Blanks are
  // trimmed around the item's name but kept in the inner name, which has to match exactly.
  const std::string inItem = slash == std::string::npos ? "" : TrimBlanks(name.substr(0, slash));
  const std::string inner = slash == std::string::npos ? "" : name.substr(slash + 1);
  std::vector<Match> plain;
  std::vector<Match> within;
  std::set<std::string> names;
  std::set<std::string> itemNames;
  ForEachObject(world, [&](GameObject& o) {
    GameObject* item = ItemOf(o, items);
    const bool isItem = item == &o;
    if (isItem) itemNames.insert(o.name());
    // UI elements are named by their paths, in tapUI steps.
    if (!o.GetComponent<RectTransform>()) names.insert(o.name());
    if (o.name() == name || (isItem && o.name() == trimmed)) plain.push_back({&o, item, isItem});
    if (item && item->name() == inItem && o.name() == inner) within.push_back({&o, item, false});
  });
  // A match on the full name goes first, so an object whose own name contains a slash is still
  // found by it.
  const std::vector<Match>& matches = plain.empty() ? within : plain;
  NamedObject found;
  if (matches.empty()) {
    // For "Ticket(Clone)" the suffix is cut off and "Ticket" looked up among the names seen. If it
    // is there the copy may still be made, so the result is pending and not an error.
    const bool copy = name.size() > kClone.size() && name.ends_with(kClone);
    found.pending = copy && names.contains(name.substr(0, name.size() - kClone.size()));
    if (!found.pending) found.error = Unknown(name, names, itemNames);
    return found;
  }
  // Several matches are fine as long as they share one item, or all lie outside the content. The
  // first with a different item makes the name ambiguous.
  for (const Match& m : matches) {
    if (m.item != matches.front().item) {
      found.error = Ambiguous(name, matches);
      return found;
    }
  }
  found.object = Chosen(matches);
  found.item = matches.front().item;
  return found;
}

GameObject* TapTarget(const NamedObject& named) {
  // Only an item named as a whole is searched for colliders; an object inside it, or a null, is
  // returned unchanged.
  if (!named.object || named.object != named.item) return named.object;
  GameObject* newest = nullptr;
  for (Collider* collider : named.item->GetComponentsInChildren<Collider>()) {
    if (!collider->isTrigger) newest = collider->gameObject();
  }
  return newest;
}

StepState NamedWait::Wait(const ScenarioContext& c, const NamedObject& named, const std::string& name, std::string& error) {
  if (!named.error.empty()) {
    error = named.error;
    return StepState::Failed;
  }
  const double now = c.world.time().time();
  // The negative start value means not yet waiting. A first call at 12 s keeps returning Running
  // until the clock reaches 17 s. The start is never reset, so each wait needs its own NamedWait.
  if (since_ < 0) since_ = now;
  if (now < since_ + kSeconds) return StepState::Running;
  error = "\"" + name + "\" " + (named.object ? "is not shown" : "did not appear") + " within 5 s";
  return StepState::Failed;
}

}  // namespace pel::desktop
