#include "apps/desktop/SceneObjects.h"

#include <algorithm>
#include <functional>
#include <set>
#include <vector>

#include "core/GlobalDataTools.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/text/Blank.h"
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
  for (const Transform* t = &object.transform(); t; t = t->parent()) {
    if (items.contains(t->gameObject())) item = t->gameObject();
  }
  return item;
}

std::u32string CodePoints(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t k = 1; k < length && i + k < utf8.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    out.push_back(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    i += length;
  }
  return out;
}

size_t EditDistance(const std::u32string& a, const std::u32string& b) {
  std::vector<size_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    size_t diagonal = row[0];
    row[0] = i;
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t above = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

/// The names nearest `name`: a few letters off, or holding it or held in it.
std::string CloseNames(const std::string& name, const std::set<std::string>& names) {
  const std::u32string wanted = CodePoints(name);
  std::vector<std::pair<size_t, std::string>> close;
  for (const std::string& candidate : names) {
    const std::u32string other = CodePoints(candidate);
    const size_t distance = EditDistance(wanted, other);
    const bool holds = other.find(wanted) != std::u32string::npos || wanted.find(other) != std::u32string::npos;
    if (distance <= std::max<size_t>(1, wanted.size() / 3) || (holds && other.size() > 1)) close.emplace_back(distance, candidate);
  }
  std::sort(close.begin(), close.end());
  std::string text;
  for (size_t i = 0; i < close.size() && i < kMostClose; ++i) text += (i ? ", \"" : "\"") + close[i].second + "\"";
  return text;
}

std::string Unknown(const std::string& name, const std::set<std::string>& names, const std::set<std::string>& itemNames) {
  const std::string close = CloseNames(name, names);
  if (!close.empty()) return "no item or object named \"" + name + "\"; close: " + close;
  std::string items;
  for (const std::string& item : itemNames) items += (items.empty() ? "\"" : ", \"") + item + "\"";
  return "no item or object named \"" + name + "\"; the content items are " + (items.empty() ? "none" : items);
}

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
  for (size_t i = 0; i < places.size(); ++i) text += (i == 0 ? "" : i + 1 == places.size() ? " and " : ", ") + places[i];
  return "\"" + name + "\" names objects in " + std::to_string(places.size()) + " places (" + text +
         "); name one as \"ITEM/" + name + "\"";
}

/// The match a step acts on: an item named as a whole, else the newest one shown, else the first.
GameObject* Chosen(const std::vector<Match>& matches) {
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
  const std::vector<Match>& matches = plain.empty() ? within : plain;
  NamedObject found;
  if (matches.empty()) {
    const bool copy = name.size() > kClone.size() && name.ends_with(kClone);
    found.pending = copy && names.contains(name.substr(0, name.size() - kClone.size()));
    if (!found.pending) found.error = Unknown(name, names, itemNames);
    return found;
  }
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
  if (since_ < 0) since_ = now;
  if (now < since_ + kSeconds) return StepState::Running;
  error = "\"" + name + "\" " + (named.object ? "is not shown" : "did not appear") + " within 5 s";
  return StepState::Failed;
}

}  // namespace pel::desktop
