/*
 * Runs the knife throw as a loop of short steps: Init binds the authored parts, GameBegin clears
 * the field and starts a round, and each round alternates between GenerateKnife, which hangs up
 * one knife, and ThrowKnife, which releases it and queues the next. tempKnife is the hand-over
 * between the two, empty whenever no knife is ready. isGameOver blocks throws from the moment a
 * game is won or lost until Clear resets it, so every new round has to pass through Clear before
 * GameRest.
 */
#include "minigames/KnifeGame.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "engine/physics2d/Collider2D.h"
#include "engine/physics2d/Rigidbody2D.h"
#include "minigames/ActivityMgr.h"
#include "minigames/Circle.h"
#include "minigames/Knife.h"
#include "minigames/MiniGameReward.h"
#include "ui/UIChildren.h"

namespace pel {
namespace {

Ref<KnifeGame>& InstanceSlot() {
  static Ref<KnifeGame> instance;
  return instance;
}

// The authored game: ten knives on a disc turning at 60 degrees a second, thrown at 20 m/s.
constexpr int kKnivesToWin = 10;
constexpr float kDiscSpeed = 60;
constexpr float kThrow = 20;

// Parts the prefab already has are reused, and boxes are added only when there are none, so a
// second Init doesn't double them. A 40 by 240 knife gets two 40 by 120 boxes centred at +60 and
// -60, which together cover its full length.
void MakeKnife(GameObject& prefab) {
  GetOrAddComponent<Knife>(prefab)->speed = kThrow;
  auto* body = GetOrAddComponent<Rigidbody2D>(prefab);
  body->bodyType = RigidbodyType2D::Kinematic;
  body->freezeRotation = true;
  body->gravityScale = 0;
  if (prefab.GetComponents<BoxCollider2D>().empty()) {
    const auto* rect = prefab.GetComponent<RectTransform>();
    const Vec2 size = rect ? rect->sizeDelta : Vec2{40, 240};
    // Blade and handle, switched on when thrown.
    for (float side : {1.0f, -1.0f}) {
      auto* box = prefab.AddComponent<BoxCollider2D>();
      box->size = {size.x, size.y / 2};
      box->offset = {0, side * size.y / 4};
      box->SetEnabled(false);
    }
  }
}

// Walks backwards so that the indices still to be visited stay valid even if a child leaves the
// list at once. Children with another tag are kept.
void DestroyKnivesUnder(Transform& parent) {
  for (int i = parent.childCount() - 1; i >= 0; --i) {
    GameObject* child = parent.GetChild(i)->gameObject();
    if (child->tag() == Knife::kTag) GameObject::Destroy(child);
  }
}

}  // namespace

KnifeGame* KnifeGame::Instance() { return InstanceSlot().Get(); }

void KnifeGame::Awake() {
  UIPanelBase::Awake();
  InstanceSlot() = Ref<KnifeGame>(this);
}

void KnifeGame::OnDestroy() {
  // A newer panel may have taken the slot already; only the current holder may empty it.
  if (InstanceSlot().Get() == this) InstanceSlot().Reset();
}

void KnifeGame::Init() {
  // Claimed here as well as in Awake, since the panel registry also runs Init on hidden panels.
  InstanceSlot() = Ref<KnifeGame>(this);
  MiniGameBase::Init();
  resultText = successEndPanel ? FindInDescendants<Text>(successEndPanel->transform(), "ResultText") : nullptr;
  if (GameObject* content = gameContent.Get()) BindParts(*content);
}

void KnifeGame::BindParts(GameObject& content) {
  if (Transform* disc = content.transform().Find("Circle")) {
    GameObject& object = *disc->gameObject();
    // A disc that already carries a Circle keeps its own knife count, speed and collider; the
    // constants above apply only to one made here.
    if (!object.GetComponent<Circle>()) {
      auto* made = object.AddComponent<Circle>();
      made->totalKnife = kKnivesToWin;
      made->rotateSpeed = kDiscSpeed;
      auto* shape = object.AddComponent<CircleCollider2D>();
      if (auto* rect = object.GetComponent<RectTransform>()) shape->radius = rect->sizeDelta.x / 2;
    }
    circle = object.GetComponent<Circle>();
    circle->knifeCount = FindInDescendants<Text>(content.transform(), "KnifeCount");
  }
  Transform* prefab = content.transform().Find("KnifePrefab");
  knifePrefab = prefab ? prefab->gameObject() : nullptr;
  if (prefab) MakeKnife(*prefab->gameObject());
  Transform* root = content.transform().Find("KnifeRoot");
  knifeRoot = root ? root->gameObject() : nullptr;
  btnLaunch = FindInDescendants<Button>(content.transform(), "BtnLaunch");
  // The references above are looked up again on each Init, but the listener is added only once.
  if (Button* launch = btnLaunch.Get(); launch && !m_launchBound) {
    m_launchBound = true;
    Ref<KnifeGame> self(this);
    launch->onClick.AddListener([self] {
      if (self) self->ThrowKnife();
    });
  }
}

void KnifeGame::GameBegin() {
  MiniGameBase::GameBegin();
  // A game ended by walking away would otherwise refuse every throw of the next.
  Clear();
  GameRest();
}

void KnifeGame::GameRest() {
  if (GameObject* content = gameContent.Get()) content->SetActive(true);
  if (Circle* disc = circle.Get()) {
    disc->hitedKnife.clear();
    // The disc drops its old knives after 0.02 s, while the first new knife comes after 0.1 s, so
    // the rounds don't overlap.
    disc->StartRoutine(disc->RelaseAllKnife());
  }
  totalSpawnKnife = 0;
  StartRoutine(GenerateKnife());
}

Routine KnifeGame::GenerateKnife() {
  co_await WaitSeconds{kNextKnifeDelay};
  // Looked up after the wait, because the objects may have gone in the meantime.
  Circle* disc = circle.Get();
  GameObject* prefab = knifePrefab.Get();
  GameObject* root = knifeRoot.Get();
  // With totalKnife at 10, the call queued by the tenth throw finds 10 >= 10 and stops, leaving
  // tempKnife empty so that further presses do nothing.
  if (!disc || !prefab || !root || totalSpawnKnife >= disc->totalKnife) co_return;
  ++totalSpawnKnife;
  GameObject* copy = GameObject::Instantiate(*prefab, &root->transform());
  if (auto* rect = copy->GetComponent<RectTransform>()) rect->anchoredPosition = {0, 0};
  copy->transform().SetLocalRotation(IdentityQuat());
  copy->transform().SetLocalScale({1, 1, 1});
  copy->SetName("Knife" + std::to_string(totalSpawnKnife));
  Debug::LogError(copy->name());
  copy->SetActive(true);
  // Set last, so the launch button can't throw a knife that is only half set up.
  tempKnife = copy->GetComponent<Knife>();
}

void KnifeGame::ThrowKnife() {
  Knife* knife = tempKnife.Get();
  // Presses during the 0.1 s before the next knife is ready are dropped, not queued.
  if (!knife || isGameOver) return;
  knife->ThrowKnife();
  tempKnife = nullptr;
  StartRoutine(GenerateKnife());
}

// Shows its end panel at once, whereas GameFailed waits half a second first.
void KnifeGame::GameSuccess() {
  isGameOver = true;
  GrantAndShowResult(kGameName, sceneId, couponIdList, resultText, m_grant);
  if (GameObject* panel = successEndPanel.Get()) panel->SetActive(true);
  if (ActivityMgr* activity = ActivityMgr::Instance()) activity->SetCurrentGameState();
  Debug::LogError("Success");
  GameEnd();
}

Routine KnifeGame::GameFailed() {
  // Set before the wait, so no knife can be thrown while the failed panel is still to come.
  isGameOver = true;
  GameEnd();
  co_await WaitSeconds{0.5};
  if (GameObject* panel = failedEndPanel.Get()) panel->SetActive(true);
  Debug::LogError("Failed");
}

void KnifeGame::GameEnd() { MiniGameBase::GameEnd(); }

void KnifeGame::Clear() {
  if (Circle* disc = circle.Get()) {
    disc->hitedKnife.clear();
    disc->StartRoutine(disc->RelaseAllKnife());
  }
  isGameOver = false;
  tempKnife = nullptr;
  // Removes knives still under the root, waiting or in flight; those stuck in the disc are left to
  // its routine. totalSpawnKnife is not touched here but restarted by GameRest.
  if (GameObject* root = knifeRoot.Get()) DestroyKnivesUnder(root->transform());
}

void KnifeGame::Reset() { Clear(); }

void KnifeGame::GameRePlay() {
  Reset();
  MiniGameBase::GameRePlay();
  isGameOver = false;
  GameRest();
}

void KnifeGame::NextGameLevel() {
  // The base step calls Reset, which leads back to Clear, so clearing runs twice on this path.
  Clear();
  MiniGameBase::NextGameLevel();
}

void KnifeGame::GameClose2() {
  // Needed here because the base close step does not call Reset.
  Reset();
  MiniGameBase::GameClose2();
}

}  // namespace pel
