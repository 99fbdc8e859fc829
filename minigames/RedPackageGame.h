#pragma once
// The red packet rain: after a countdown, packets fall for the game's duration and the player
// catches them with a slider along the bottom; every caught coupon is granted at once.
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "minigames/MiniGameBase.h"

namespace pel {

class MiniGamePlayer;
class MiniGameRedPackageGenerator;

class RedPackageGame : public MiniGameBase {
 public:
  static constexpr const char* kGameName = "红包雨游戏";

  /// The live panel, or null.
  static RedPackageGame* Instance();

  Ref<Text> resultText;
  Ref<GameObject> m_MiniGameContent;
  Ref<MiniGameRedPackageGenerator> m_RedPackageGenerator;
  Ref<MiniGamePlayer> m_MiniGamePlayer;
  Ref<Text> m_TimeText;
  Ref<GameObject> m_FingerImage;
  Ref<Slider> m_TimeSlider;
  int gainCouponCount = 0;
  float startTime = 0;
  bool isRunning = false;

  void Awake() override;
  void OnDestroy() override;
  void OnDisable() override;
  void Update() override;
  /// Binds "GameContent" with its "RedPackageGenerator", "MiniGamePlayer", "TimeText",
  /// "TimeSlider", "FingerImage" and the success panel's "ResultText"; safe to run again.
  void Init() override;
  void Show(float waitTime, std::function<void()> action) override;
  void GameBegin() override;
  void GameEnd() override;
  void GameRePlay() override;
  void GameClose1() override;
  void Reset() override;
  /// Resets and switches the playing field off.
  void Exit();
  /// Counts the games begun; a grant answer names the game it was asked in.
  int round() const { return m_round; }
  std::shared_ptr<Component> Clone() const override { return std::make_shared<RedPackageGame>(*this); }

 private:
  Routine CountDown();
  void StopRain();
  RoutineHandle m_countDown;
  int m_round = 0;
};

}  // namespace pel
