#pragma once
// A mini-game prop: wakes as the user comes near; a tap opens the game its name selects, handing
// over its coupons, scene id and duration. The prop named "游戏活动" is the activity panel's entry.
#include <string>
#include <vector>

#include "props/PropControllerBase.h"

namespace pel {

class MiniGameBase;

class MiniGameController : public PropControllerBase {
 public:
  static constexpr const char* kActivityName = "游戏活动";

  /// Makes the tag "MiniGame" place this behaviour.
  static void Register();

  /// Seconds; the content item's `duration`.
  float gameDuration = 0;
  /// The content item's name, which selects the game.
  std::string gameName;
  /// Set by the activity panel once this prop's game has been won.
  bool gameSucceed = false;
  /// Used by nothing.
  std::string postHeaderJson;
  std::vector<bool> queryCouponStateList;

  /// Joins the activity panel's list when it has coupons and is a game; then sleeps.
  void Init() override;
  void EnterPropArea() override;
  void ExitPropArea() override;
  /// Opens the game (when the name is one of the three) and puts the prop to sleep.
  void OnMouseDown() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<MiniGameController>(*this); }

 private:
  /// The game panel that `gameName` selects, or null.
  MiniGameBase* GamePanel() const;
};

}  // namespace pel
