/*
 * Polls the mouse or the first touch in each Update and turns a press, its movement and its
 * release into a line object under m_LineRoot. DrawLine drives a stroke through GeneraLine,
 * SetLinePoint and FinishLine, in that order. `line` ties them together: it is set while a stroke
 * is open, and without it no point is added. Nothing is drawn while m_canDrawLine is off or
 * m_LineRoot is empty. Strokes are listed in strokes_, from which DrawLineReDo takes the newest
 * one of the current zone.
 */
#include "ui/DrawLineManager.h"

#include <algorithm>
#include <iterator>

#include "engine/core/Application.h"
#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"
#include "navigation/PathMgr.h"

namespace pel {
namespace {

Ref<DrawLineManager>& InstanceSlot() {
  static Ref<DrawLineManager> instance;
  return instance;
}

enum class Pointer { Mouse, Touch, None };

Pointer PointerOf(RuntimePlatform platform) {
  switch (platform) {
    case RuntimePlatform::Android:
    case RuntimePlatform::IPhonePlayer:
      return Pointer::Touch;
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::OSXPlayer:
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::LinuxPlayer:
      return Pointer::Mouse;
  }
  return Pointer::None;
}

}  // namespace

DrawLineManager* DrawLineManager::Instance() { return InstanceSlot().Get(); }

void DrawLineManager::Awake() { InstanceSlot() = Ref<DrawLineManager>(this); }

void DrawLineManager::OnDestroy() {
  if (InstanceSlot().Get() == this) InstanceSlot().Reset();
}

void DrawLineManager::Start() {
  // On a phone the player's camera takes the shown camera's pose and projection; in desktop test
  // mode the player stays on the floor, so strokes follow the camera the screen shows.
  PathMgr* navigation = PathMgr::Instance();
  Camera* shown = Camera::main();
  playerCamera = shown ? shown : navigation ? navigation->GetComponent<Camera>() : nullptr;
}

void DrawLineManager::DrawLine() {
  if (!m_canDrawLine || !m_LineRoot) return;
  World& world = World::Get();
  const Input& input = world.input();
  EventSystem* events = EventSystem::current();
  switch (PointerOf(world.application().platform())) {
    case Pointer::Mouse:
      // Refreshed before the press is handled because GeneraLine reads it. SetLinePoint does not,
      // so a stroke begun beside the UI goes on when the pointer crosses it.
      m_drawOnUI = events && events->IsPointerOverGameObject();
      if (input.GetMouseButtonDown(0)) GeneraLine();
      if (input.GetMouseButton(0)) {
        currentPoint = Vec3(input.mousePosition(), kDepth);
        SetLinePoint();
      }
      if (input.GetMouseButtonUp(0)) FinishLine();
      return;
    case Pointer::Touch: {
      m_drawOnUI = events && events->currentSelectedGameObject();
      if (input.touchCount() < 1) return;
      const Touch& touch = input.GetTouch(0);
      if (touch.phase == TouchPhase::Began) GeneraLine();
      if (touch.phase == TouchPhase::Moved) {
        currentPoint = Vec3(touch.position, kDepth);
        SetLinePoint();
      }
      // A cancelled touch ends its stroke as a lifted one does.
      if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) FinishLine();
      return;
    }
    case Pointer::None:
      return;
  }
}

void DrawLineManager::GeneraLine() {
  if (m_drawOnUI || !m_target || !m_LineRoot) return;
  GameObject* made = GameObject::Instantiate(*m_target, Vec3(0), IdentityQuat(), &m_LineRoot->transform());
  made->transform().SetLocalScale(Vec3(1));
  made->SetActive(true);
  clone = Ref<GameObject>(made);
  strokes_.push_back(clone);
  line = made->GetComponent<LineRenderer>();
  if (LineRenderer* stroke = line.Get()) {
    stroke->startColor = m_gradient.start;
    stroke->endColor = m_gradient.end;
    stroke->positions.clear();
  }
  i = 0;
}

void DrawLineManager::SetLinePoint() {
  LineRenderer* stroke = line.Get();
  Camera* camera = playerCamera.Get();
  if (!stroke || !camera) return;
  // currentPoint has kDepth as z, and so has lastPoint once a point was added, so the distance is
  // in screen pixels: at 0.01 a resting pointer adds nothing and a move of one pixel does.
  if (glm::distance(currentPoint, lastPoint) <= m_minPointDistance) return;
  lastPoint = currentPoint;
  ++i;
  stroke->positions.resize(static_cast<size_t>(i));
  stroke->positions[static_cast<size_t>(i - 1)] = camera->ScreenToWorldPoint(currentPoint);
}

void DrawLineManager::FinishLine() {
  LineRenderer* stroke = line.Get();
  // A tap or a tiny move leaves 0 to 2 points and its object is destroyed; from 3 points on it
  // stays. The entry in strokes_ is left behind until DrawLineReDo sweeps it.
  if (stroke && stroke->positionCount() <= 2) GameObject::Destroy(stroke->gameObject());
  line.Reset();
}

void DrawLineManager::SetDrawLineState(Transform* root) {
  m_LineRoot = Ref<GameObject>(root ? root->gameObject() : nullptr);
  line.Reset();
}

void DrawLineManager::DrawLineReDo() {
  GameObject* zone = m_LineRoot.Get();
  if (!zone) return;
  // The loop below uses `stroke` without a null test, so entries whose object is gone have to
  // leave first.
  std::erase_if(strokes_, [](const Ref<GameObject>& stroke) { return !stroke; });
  // Only strokes: the zone's own children are its visible parts. A hidden stroke would come
  // back when the zone is entered again, so an undone one is destroyed.
  for (auto it = strokes_.rbegin(); it != strokes_.rend(); ++it) {
    GameObject* stroke = it->Get();
    if (stroke->transform().parent() != &zone->transform()) continue;
    // base() of a reverse iterator points one element past it, hence std::next: with three strokes
    // and `it` at the newest, this erases index 2. The erase invalidates `it`, so the loop must
    // end here.
    strokes_.erase(std::next(it).base());
    GameObject::Destroy(stroke);
    return;
  }
}

}  // namespace pel
