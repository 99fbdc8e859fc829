#pragma once
// The activity panel: lists the floor's mini-games, marks the ones won, and once all are won
// opens the red packet panel with the activity prop's coupons.
#include <array>
#include <memory>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Sprite.h"
#include "minigames/MiniGameBase.h"

namespace pel {

class MiniGameController;

class ActivityMgr : public MiniGameBase {
 public:
  /// The persisted key, followed by the scene id in decimal.
  static constexpr const char* kActivityStateKey = "activityState";

  /// The live panel, or null.
  static ActivityMgr* Instance();

  /// The collect button's images: not complete, complete (UI settings).
  std::array<std::shared_ptr<Sprite>, 2> compoundSprites;
  Ref<GameObject> activityContent;
  /// One button per mini-game slot; each button's second child marks its game as still open.
  std::vector<Ref<Button>> btnShopList;
  Ref<Button> btnClose;
  Ref<Button> btnCompound;
  /// Hidden once the reward is opened.
  Ref<GameObject> redPackageText;
  /// The activity prop that last handed over its data.
  Ref<MiniGameController> m_ActivityController;
  /// The mini-game prop being played.
  Ref<MiniGameController> currentMiniGameController;
  /// The panel is open (the back key is ignored meanwhile).
  bool isPlaying = false;
  /// Every listed mini-game has been won (also when none is listed).
  bool isOver = false;
  /// Filled by the mini-game props at their Init.
  std::vector<Ref<MiniGameController>> miniGameList;
  /// 1 once the reward was opened.
  int activityState = 0;

  /// Becomes the live panel; binds "ActivityContent", the buttons under "BtnShopList",
  /// "BtnClose", "BtnCompound" and "RedPackageText" (each may be absent) and connects them.
  void Init() override;
  void OnDestroy() override;
  void Show(float waitTime, std::function<void()> action) override;
  void Hide(float waitTime, std::function<void()> action) override;
  void HidePanel();
  void RefreshUI();
  /// Hides the panel and starts a navigation run to the mini-game of that slot.
  void MoveToShop(int shopIndex);
  void CompoundRedPackage();
  /// Marks the game being played as won and puts its prop's root to sleep.
  void SetCurrentGameState();
  std::shared_ptr<Component> Clone() const override { return std::make_shared<ActivityMgr>(*this); }

 private:
  void Connect();
};

}  // namespace pel
