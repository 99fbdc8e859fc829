#pragma once
// The knife throw: each press of the launch button throws the waiting knife at the turning disc;
// all knives stuck wins, a knife striking a stuck one loses.
#include <memory>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "minigames/MiniGameBase.h"

namespace pel {

class Circle;
class Knife;

class KnifeGame : public MiniGameBase {
 public:
  /// Seconds from a throw to the next knife.
  static constexpr double kNextKnifeDelay = 0.1;

  static constexpr const char* kGameName = "飞刀游戏";

  static KnifeGame* Instance();

  Ref<Circle> circle;
  Ref<GameObject> knifePrefab;
  Ref<GameObject> knifeRoot;
  Ref<Button> btnLaunch;
  bool isGameOver = false;
  int totalSpawnKnife = 0;
  // Used by nothing.
  Vec2 ray{0, 0};
  Vec2 hit{0, 0};
  std::vector<Ref<Knife>> kniveList;
  Ref<Knife> tempKnife;
  Ref<Text> resultText;

  void Awake() override;
  void OnDestroy() override;
  /// Binds "GameContent"'s "Circle" (disc and collider), "KnifeCount", "KnifeRoot",
  /// "KnifePrefab" (knife, body and two disabled boxes) and "BtnLaunch"; safe to run again.
  void Init() override;
  void GameBegin() override;
  void GameEnd() override;
  void GameRePlay() override;
  void NextGameLevel() override;
  void GameClose2() override;
  void Reset() override;
  void GameRest();
  Routine GenerateKnife();
  void Clear();
  void ThrowKnife();
  void GameSuccess();
  Routine GameFailed();
  std::shared_ptr<Component> Clone() const override { return std::make_shared<KnifeGame>(*this); }

 private:
  void BindParts(GameObject& content);
  bool m_launchBound = false;
  /// The latest grant; answers to earlier ones are not shown.
  std::shared_ptr<int> m_grant;
};

}  // namespace pel
