/*
 * Flattens the canvas trees into one list, bottom first, and hit-tests it from the other end. Each
 * root canvas is walked depth first into a layer, and sorting canvases inside it open further
 * layers. The layers are then sorted and joined.
 */
#include "engine/ui/DrawOrder.h"

#include <algorithm>
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace pel {
namespace {

struct Layer {
  int sortingOrder;
  std::vector<DrawItem> items;
};

class Collector {
 public:
  std::vector<Layer> layers;

  void AddRoot(const Canvas& canvas) {
    layers.push_back({canvas.sortingOrder, {}});
    // Passing true as layerRoot keeps a root that also has overrideSorting from opening a second
    // layer for itself.
    Visit(*canvas.gameObject(), layers.size() - 1, std::nullopt, true);
  }

 private:
  // `clip` and `layer` are passed by value, so a change made here reaches this object's children
  // but not its siblings.
  void Visit(GameObject& object, size_t layer, std::optional<Rect> clip, bool layerRoot) {
    if (!object.activeInHierarchy()) return;
    const Canvas* canvas = object.GetComponent<Canvas>();
    if (!layerRoot && canvas && canvas->isActiveAndEnabled() && canvas->overrideSorting) {
      layers.push_back({canvas->sortingOrder, {}});
      // Layers are named by index because a push_back deeper in the walk may move them. The clip
      // of the masks above still applies in the new layer.
      layer = layers.size() - 1;
    }
    if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
      Rect rect = rt->worldRect();
      const RectMask* mask = object.GetComponent<RectMask>();
      // Masks at x 0 to 100 and 60 to 160 leave 60 to 100. The mask's own graphics are clipped
      // too.
      if (mask && mask->isActiveAndEnabled()) clip = clip ? Rect::Intersect(*clip, rect) : rect;
      for (Graphic* g : object.GetComponents<Graphic>()) {
        if (g->isActiveAndEnabled()) {
          layers[layer].items.push_back({g, rect, clip.has_value(), clip.value_or(Rect{}), layers[layer].sortingOrder});
        }
      }
    }
    Transform& t = object.transform();
    for (int i = 0; i < t.childCount(); ++i) Visit(*t.GetChild(i)->gameObject(), layer, clip, false);
  }
};

}  // namespace

size_t CollectDrawOrder(std::vector<DrawItem>& out) {
  out.clear();
  Collector collector;
  for (const Canvas* canvas : GameObject::FindObjectsOfType<Canvas>()) {
    if (canvas->isActiveAndEnabled() && canvas->isRootCanvas()) collector.AddRoot(*canvas);
  }
  // The sort must be stable: layers of equal order keep the order in which the walk opened them.
  std::stable_sort(collector.layers.begin(), collector.layers.end(),
                   [](const Layer& a, const Layer& b) { return a.sortingOrder < b.sortingOrder; });
  for (const Layer& layer : collector.layers) out.insert(out.end(), layer.items.begin(), layer.items.end());
  return out.size();
}

Graphic* RaycastTopmost(const std::vector<DrawItem>& items, Vec2 screenPoint) {
  for (auto it = items.rbegin(); it != items.rend(); ++it) {
    if (!it->graphic->raycastTarget || !it->rect.Contains(screenPoint)) continue;
    if (it->clipped && !it->clip.Contains(screenPoint)) continue;
    return it->graphic;
  }
  return nullptr;
}

}  // namespace pel
