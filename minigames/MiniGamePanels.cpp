/*
 * Ties three child names to the three game types: the panel registry gets a factory for each name,
 * which adds the component and returns it as the panel.
 */
#include "minigames/MiniGamePanels.h"

#include "minigames/KnifeGame.h"
#include "minigames/PuzzleGame.h"
#include "minigames/RedPackageGame.h"
#include "ui/UIPanelMgr.h"

namespace pel {
namespace {

// T must derive from UIPanelBase, because the factory returns its pointer as one.
template <class T>
void Register(const char* childName) {
  UIPanelMgr::RegisterPanel(childName, [](GameObject& child) -> UIPanelBase* { return child.AddComponent<T>(); });
}

}  // namespace

void RegisterMiniGamePanels() {
  Register<RedPackageGame>("RedPackageGamePanel");
  Register<PuzzleGame>("PuzzleGamePanel");
  Register<KnifeGame>("KnifeGamePanel");
}

}  // namespace pel
