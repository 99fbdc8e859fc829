/*
 * Runs a round of a timed catching game from countdown to result. GameBegin starts the CountDown
 * routine, which at its end sets startTime and isRunning; from then on Update drains the time bar
 * and calls GameEnd when no time is left. GameEnd halts the play through StopRain, writes the
 * result and leaves through Exit, which resets and hides the playing field. Init has to come
 * first, since it binds the parts the round works with; a part that was not found is skipped.
 */
#include "minigames/RedPackageGame.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "minigames/ActivityMgr.h"
#include "minigames/MiniGamePlayer.h"
#include "minigames/MiniGameRedPackageGenerator.h"
#include "ui/UIChildren.h"

namespace pel {
namespace {

Ref<RedPackageGame>& InstanceSlot() {
  static Ref<RedPackageGame> instance;
  return instance;
}

float Now() { return static_cast<float>(World::Get().time().time()); }

void SetActive(GameObject* object, bool on) {
  if (object) object->SetActive(on);
}

// Switches the whole object that carries the component, not just the component; a null reference
// is skipped.
template <class T>
void SetActive(const Ref<T>& part, bool on) {
  if (T* p = part.Get()) SetActive(p->gameObject(), on);
}

void SetCatcherX(MiniGamePlayer* catcher, float x) {
  if (RectTransform* rect = catcher ? catcher->rect.Get() : nullptr) rect->anchoredPosition.x = x;
}

void SetBackground(const RedPackageGame& game, bool on) {
  if (auto* image = game.GetComponent<Image>()) image->SetEnabled(on);
}

}  // namespace

RedPackageGame* RedPackageGame::Instance() { return InstanceSlot().Get(); }

void RedPackageGame::Awake() {
  UIPanelBase::Awake();
  InstanceSlot() = Ref<RedPackageGame>(this);
}

void RedPackageGame::OnDestroy() {
  // Another panel may have taken the slot since, so only the current holder clears it.
  if (InstanceSlot().Get() == this) InstanceSlot().Reset();
}

// A panel that is switched off without being closed still gets its field reset and hidden.
void RedPackageGame::OnDisable() { Exit(); }

void RedPackageGame::Init() {
  InstanceSlot() = Ref<RedPackageGame>(this);
  MiniGameBase::Init();
  m_MiniGameContent = gameContent;
  resultText = successEndPanel ? FindInDescendants<Text>(successEndPanel->transform(), "ResultText") : nullptr;
  GameObject* content = m_MiniGameContent.Get();
  if (!content) return;
  m_TimeText = FindInDescendants<Text>(content->transform(), "TimeText");
  m_TimeSlider = FindInDescendants<Slider>(content->transform(), "TimeSlider");
  if (Transform* generator = content->transform().Find("RedPackageGenerator")) {
    // An existing component is reused, so a second Init does not add another generator.
    m_RedPackageGenerator = GetOrAddComponent<MiniGameRedPackageGenerator>(*generator->gameObject());
    m_RedPackageGenerator->Init();
  }
  if (Transform* catcher = content->transform().Find("MiniGamePlayer")) {
    m_MiniGamePlayer = GetOrAddComponent<MiniGamePlayer>(*catcher->gameObject());
    m_MiniGamePlayer->Init();
    Transform* finger = catcher->Find("FingerImage");
    m_FingerImage = finger ? finger->gameObject() : nullptr;
  }
}

// The caller's wait time and action are dropped: the base gets 0 and an empty action.
void RedPackageGame::Show(float, std::function<void()>) { MiniGameBase::Show(0, {}); }

void RedPackageGame::GameBegin() {
  MiniGameBase::GameBegin();
  ++m_round;
  gainCouponCount = 0;
  if (MiniGameRedPackageGenerator* generator = m_RedPackageGenerator.Get()) {
    generator->couponIdList = couponIdList;
    generator->sceneId = sceneId;
  }
  // Exit left the field switched off after the previous round.
  SetActive(m_MiniGameContent.Get(), true);
  m_countDown = StartRoutine(CountDown());
}

// Takes 3.6 seconds: 0.6 with the field in view, then one each for 3, 2 and 1. startTime is taken
// only after that, so the countdown uses up no playing time.
Routine RedPackageGame::CountDown() {
  SetBackground(*this, true);
  SetActive(m_RedPackageGenerator, true);
  SetActive(m_MiniGamePlayer, true);
  SetCatcherX(m_MiniGamePlayer.Get(), 0);
  co_await WaitSeconds{0.6};
  SetActive(m_FingerImage.Get(), true);
  SetActive(m_TimeText, true);
  for (const char* step : {"3", "2", "1"}) {
    if (Text* text = m_TimeText.Get()) text->text = step;
    co_await WaitSeconds{1};
  }
  isRunning = true;
  startTime = Now();
  if (MiniGamePlayer* catcher = m_MiniGamePlayer.Get()) catcher->canMove = true;
  SetActive(m_FingerImage.Get(), false);
  if (MiniGameRedPackageGenerator* generator = m_RedPackageGenerator.Get()) generator->Play();
  SetActive(m_TimeText, false);
  SetActive(m_TimeSlider, true);
  SetBackground(*this, false);
}

void RedPackageGame::Update() {
  if (!isBegin || !isRunning) return;
  // The share of time left: with a gameDuration of 30 and 12 seconds gone, (30 - 12) / 30 = 0.6.
  const float left = (gameDuration - (Now() - startTime)) / gameDuration;
  if (Slider* bar = m_TimeSlider.Get()) bar->SetValue(left);
  // A duration of 0 or less has no time to run.
  if (gameDuration <= 0 || !(left > 0)) GameEnd();
}

void RedPackageGame::GameEnd() {
  MiniGameBase::GameEnd();
  SetActive(successEndPanel.Get(), true);
  StopRain();
  if (ActivityMgr* activity = ActivityMgr::Instance()) activity->SetCurrentGameState();
  // Has to be written before Exit, whose Reset sets gainCouponCount back to 0.
  if (Text* text = resultText.Get()) text->text = "获得" + std::to_string(gainCouponCount) + "张优惠券";
  Exit();
}

// Halts the round but keeps the score, so that GameEnd can still print it. With both flags down
// Update returns early and does not end the same round again.
void RedPackageGame::StopRain() {
  // Otherwise a round closed during the countdown would still set isRunning and start the
  // generator a few seconds later.
  StopRoutine(m_countDown);
  isRunning = false;
  isBegin = false;
  SetActive(m_RedPackageGenerator, false);
  if (MiniGamePlayer* catcher = m_MiniGamePlayer.Get()) catcher->canMove = false;
  if (MiniGameRedPackageGenerator* generator = m_RedPackageGenerator.Get()) generator->Stop();
}

void RedPackageGame::GameClose1() {
  // Walking away during the rain ends it; otherwise it would go on shooting unseen.
  if (isBegin || isRunning) {
    // After GameEnd both flags are down, so closing the result skips this and goes straight to the
    // base.
    StopRain();
    Exit();
  }
  MiniGameBase::GameClose1();
}

void RedPackageGame::Reset() {
  isBegin = false;
  gainCouponCount = 0;
  if (MiniGameRedPackageGenerator* generator = m_RedPackageGenerator.Get()) generator->Reset();
  // Parks the catcher far to the side; CountDown brings it back to x = 0.
  SetCatcherX(m_MiniGamePlayer.Get(), -1250);
  SetActive(m_TimeSlider, false);
}

void RedPackageGame::Exit() {
  Reset();
  // Labels stop floating with the field and would otherwise never be free again.
  if (MiniGamePlayer* catcher = m_MiniGamePlayer.Get()) catcher->HideLabels();
  SetActive(m_MiniGameContent.Get(), false);
}

void RedPackageGame::GameRePlay() {
  MiniGameBase::GameRePlay();
  Reset();
  GameBegin();
}

}  // namespace pel
