/*
 * Searches below a transform level by level with a queue; the root's own name is not tested.
 */
#include "ui/UIChildren.h"

#include <deque>

namespace pel {

Transform* FindDescendant(const Transform& root, const std::string& name) {
  std::deque<const Transform*> level{&root};
  while (!level.empty()) {
    const Transform* at = level.front();
    level.pop_front();
    for (int i = 0; i < at->childCount(); ++i) {
      Transform* child = at->GetChild(i);
      // A destroyed child is never queued, so its descendants are skipped too.
      if (child->gameObject()->IsDestroyed()) continue;
      if (child->gameObject()->name() == name) return child;
      level.push_back(child);
    }
  }
  return nullptr;
}

}  // namespace pel
