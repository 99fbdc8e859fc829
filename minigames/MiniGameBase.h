#pragma once
// Base of the mini-game panels and the activity panel: an entry screen (the information panel),
// the playing field and two end panels, opened by a prop that hands over its coupons.
#include <vector>

#include "engine/ui/Button.h"
#include "ui/UIPanelBase.h"

namespace pel {

class MiniGameBase : public UIPanelBase {
 public:
  /// The scene id of the prop that opened the game.
  int sceneId = 0;
  /// The prop's coupon ids, handed over when the game opens.
  std::vector<int> couponIdList;
  /// Seconds; replaced by the prop's duration when the game opens.
  float gameDuration = 20;
  Ref<GameObject> gameContent;
  Ref<GameObject> gameInfoPanel;
  Ref<GameObject> successEndPanel;
  Ref<GameObject> failedEndPanel;
  Ref<Button> btnBegin;
  Ref<Button> btnClose1;
  /// Read and written by nothing.
  bool isPlayed = false;
  /// From the start of a game until it is closed or ended.
  bool isBegin = false;
  /// The destination of the run that was moving when the game started; stored only.
  Ref<GameObject> m_navigationTarget;

  /// Binds the authored parts by name ("GameContent", "GameInfoPanel", "SuccessEndPanel",
  /// "FailedEndPanel", "BtnBegin", "BtnClose1"; each may be absent) and connects the start and
  /// close buttons, and the end panels' "BtnRePlay", "BtnNextLevel" and "BtnClose2". Run by
  /// the panel registry, also while the panel is hidden; buttons are connected once.
  void Init() override;
  /// The entry screen, instead of the base animation; nothing while the activity panel is open.
  void Show(float waitTime, std::function<void()> action) override;

  /// Whether the entry screen, the playing field or an end panel is shown.
  bool IsOpen() const;

  virtual void Reset() {}
  virtual void GameClose2();
  virtual void GameClose1();
  virtual void GameRePlay();
  virtual void NextGameLevel();
  virtual void GameBegin();
  /// Clears the drawing manager's draw-on-UI flag that Show set.
  virtual void GameEnd();

 protected:
  /// Shows the main panel and clears the activity panel's `isPlaying`.
  static void BackToMainPanel();

 private:
  bool m_bound = false;
};

}  // namespace pel
