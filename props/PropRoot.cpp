/*
 * Finds a prop's parent object and switches it off after a delay, doing nothing for a prop without
 * parent.
 */
#include "props/PropRoot.h"

#include "core/GameMgr.h"

namespace pel {

GameObject* PropRootOf(Component& prop) {
  Transform* parent = prop.transform().parent();
  return parent ? parent->gameObject() : nullptr;
}

void DeactivatePropRootLater(Component& prop, double seconds) {
  GameMgr* game = GameMgr::Instance();
  GameObject* root = PropRootOf(prop);
  if (!game || !root) return;
  // A root destroyed during the wait makes Get() null and is skipped.
  game->CallLater(seconds, [root = Ref<GameObject>(root)] {
    if (GameObject* alive = root.Get()) alive->SetActive(false);
  });
}

}  // namespace pel
