/*
 * Turns the pointer's state into events once a frame. Update takes a press through Begin, Move and
 * End, which share press_: Begin finds the handlers, Move decides whether the press is a drag, and
 * End sends the closing events. Targets come from a raycast over the draw order, followed by a
 * climb through the parents to a live handler. press_ refers to objects weakly, so one destroyed
 * during a press drops out of the events that remain.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/Guarded.h"
#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace pel {
namespace {

/// The enabled event systems, in the order they were enabled.
std::vector<Ref<EventSystem>> g_enabled;

template <class Handler>
bool Handles(const GameObject& object) {
  for (const auto& c : object.components()) {
    if (c->isActiveAndEnabled() && dynamic_cast<Handler*>(c.get())) return true;
  }
  return false;
}

// Any one of the three interfaces makes an object the drag target; SendTo later skips the events
// it has no handler for.
bool HandlesDrag(const GameObject& object) {
  return Handles<IBeginDragHandler>(object) || Handles<IDragHandler>(object) || Handles<IEndDragHandler>(object);
}

/// The nearest object from `from` upwards that `handles`; null when none.
template <class Predicate>
GameObject* FindHandler(GameObject* from, Predicate handles) {
  for (Transform* t = from ? &from->transform() : nullptr; t; t = t->parent()) {
    if (handles(*t->gameObject())) return t->gameObject();
  }
  return nullptr;
}

template <class Handler>
GameObject* FindHandler(GameObject* from) {
  return FindHandler(from, Handles<Handler>);
}

/// Calls `send` on every live Handler of `target`; one that throws is logged and the rest still hear it.
template <class Handler, class Send>
void SendTo(GameObject* target, Send send) {
  if (!target) return;
  // Walks a copy of the list, so a handler may add or remove components on the target meanwhile.
  auto components = target->components();
  for (const auto& c : components) {
    auto* handler = dynamic_cast<Handler*>(c.get());
    if (handler && c->isActiveAndEnabled()) Guarded("UI event handler", [&] { send(*handler); });
  }
}

}  // namespace

EventSystem::EventSystem(const EventSystem& other) : Behaviour<EventSystem>(other), dragThreshold(other.dragThreshold) {}

EventSystem* EventSystem::current() {
  // Searched from the back, where OnEnable puts the latest system.
  for (auto it = g_enabled.rbegin(); it != g_enabled.rend(); ++it) {
    if (EventSystem* live = it->Get()) return live;
  }
  return nullptr;
}

void EventSystem::OnEnable() {
  std::erase_if(g_enabled, [](const Ref<EventSystem>& e) { return !e; });
  g_enabled.emplace_back(this);
}

void EventSystem::OnDisable() {
  std::erase_if(g_enabled, [this](const Ref<EventSystem>& e) { return !e || e.Get() == this; });
  // Drops a press under way without sending pointer up or end drag.
  press_ = {};
}

GameObject* EventSystem::Raycast(Vec2 screenPoint) const {
  CollectDrawOrder(drawItems_);
  Graphic* hit = RaycastTopmost(drawItems_, screenPoint);
  return hit ? hit->gameObject() : nullptr;
}

bool EventSystem::IsPointerOverGameObject() const {
  return Raycast(World::Get().input().mousePosition()) != nullptr;
}

void EventSystem::SetSelectedGameObject(GameObject* selected) { selected_ = selected; }

void EventSystem::Update() {
  if (current() != this) return;
  const Input& input = World::Get().input();
  Vec2 position = input.mousePosition();
  // Begin comes before End, so a press and release within one frame still make a click.
  if (input.GetMouseButtonDown(0)) Begin(position);
  if (press_.active) Move(position);
  // A button no longer held also ends the press, in case the frame of its release was not seen
  // here.
  if (press_.active && (input.GetMouseButtonUp(0) || !input.GetMouseButton(0))) End(position);
  lastPosition_ = position;
}

PointerEventData EventSystem::EventAt(Vec2 position, GameObject* hit) const {
  return {position, position - lastPosition_, press_.position, hit};
}

void EventSystem::SelectFor(GameObject* hit) {
  Selectable* nearest = nullptr;
  // The climb stops at the first Selectable, interactable or not: pressing a disabled one clears
  // the selection and does not pass it to an ancestor.
  for (Transform* t = hit ? &hit->transform() : nullptr; t && !nearest; t = t->parent()) {
    nearest = t->gameObject()->GetComponent<Selectable>();
  }
  SetSelectedGameObject(nearest && nearest->IsInteractable() ? nearest->gameObject() : nullptr);
}

void EventSystem::Begin(Vec2 position) {
  // Makes the delta of the pointer down event zero.
  lastPosition_ = position;
  press_ = {};
  press_.active = true;
  press_.position = position;
  press_.eligibleForClick = true;
  GameObject* hit = Raycast(position);
  SelectFor(hit);
  PointerEventData event = EventAt(position, hit);
  GameObject* down = FindHandler<IPointerDownHandler>(hit);
  SendTo<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(event); });
  GameObject* click = FindHandler<IPointerClickHandler>(hit);
  press_.clickHandler = click;
  // An object that handles only clicks thus still counts as pressed and can receive pointer up.
  press_.pressed = down ? down : click;
  press_.dragHandler = FindHandler(hit, HandlesDrag);
}

void EventSystem::Move(Vec2 position) {
  GameObject* dragged = press_.dragHandler.Get();
  // Without a drag handler the press stays a possible click, however far the pointer travels.
  if (!dragged || position == lastPosition_) return;
  PointerEventData event = EventAt(position, Raycast(position));
  if (!press_.dragging) {
    // Measured from the press position, not from the last frame: with a threshold of 10, steps of
    // 4 pixels in one direction start the drag at the third, at 12.
    if (glm::length(position - press_.position) < dragThreshold) return;
    press_.dragging = true;
    SendTo<IBeginDragHandler>(dragged, [&](IBeginDragHandler& h) { h.OnBeginDrag(event); });
    if (press_.clickHandler.Get() != dragged) press_.eligibleForClick = false;
    GameObject* pressed = press_.pressed.Get();
    if (pressed != dragged) {
      SendTo<IPointerUpHandler>(pressed, [&](IPointerUpHandler& h) { h.OnPointerUp(event); });
      // Cleared so that End does not send a second pointer up.
      press_.pressed.Reset();
    }
  }
  SendTo<IDragHandler>(dragged, [&](IDragHandler& h) { h.OnDrag(event); });
}

void EventSystem::End(Vec2 position) {
  GameObject* hit = Raycast(position);
  PointerEventData event = EventAt(position, hit);
  // Handlers run on a copy with press_ already cleared, so one that disables this system cannot
  // disturb the rest of the sequence. The event is built before that because it needs
  // press_.position.
  Press press = press_;
  press_ = {};
  SendTo<IPointerUpHandler>(press.pressed.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(event); });
  GameObject* click = press.clickHandler.Get();
  // The climb is repeated from the release point: going down on a button's icon and up on its
  // label finds the same handler and clicks.
  if (press.eligibleForClick && click && click == FindHandler<IPointerClickHandler>(hit)) {
    SendTo<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(event); });
  }
  if (press.dragging) SendTo<IEndDragHandler>(press.dragHandler.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(event); });
}

}  // namespace pel
