#pragma once
// A world with an event system and helpers to build UI and tap it.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/TestWorld.h"

namespace pel::test {

/// Writes every pointer event it gets, as "<label>.<event>@x,y", to a shared log.
class PointerRecorder : public Behaviour<PointerRecorder>,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IBeginDragHandler,
                        public IDragHandler,
                        public IEndDragHandler {
 public:
  PointerRecorder(std::shared_ptr<std::vector<std::string>> log, std::string label)
      : log_(std::move(log)), label_(std::move(label)) {}
  void OnPointerDown(const PointerEventData& e) override { Note("down", e); }
  void OnPointerUp(const PointerEventData& e) override { Note("up", e); }
  void OnPointerClick(const PointerEventData& e) override { Note("click", e); }
  void OnBeginDrag(const PointerEventData& e) override { Note("beginDrag", e); }
  void OnDrag(const PointerEventData& e) override { Note("drag", e); }
  void OnEndDrag(const PointerEventData& e) override { Note("endDrag", e); }

 private:
  void Note(const char* what, const PointerEventData& e) {
    log_->push_back(label_ + "." + what + "@" + std::to_string(static_cast<int>(e.position.x)) + "," +
                    std::to_string(static_cast<int>(e.position.y)));
  }
  std::shared_ptr<std::vector<std::string>> log_;
  std::string label_;
};

class UITest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    events_ = GameObject::Create("EventSystem")->AddComponent<EventSystem>();
  }

  /// A root canvas laid out in screen pixels on the default 1080 x 2340 screen.
  static GameObject* MakeCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject* go = GameObject::Create(name);
    go->AddComponent<RectTransform>();
    auto* canvas = go->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    return go;
  }

  /// A child rectangle at (x, y) with size (w, h) in its parent's units from the parent's bottom
  /// left, with an image when `image` is set.
  static GameObject* MakeBox(const std::string& name, GameObject* parent, Rect r, bool image = true) {
    GameObject* go = GameObject::Create(name, &parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = rt->pivot = {0, 0};
    rt->anchoredPosition = r.min();
    rt->sizeDelta = r.size();
    if (image) go->AddComponent<Image>();
    return go;
  }

  /// Presses at `at` in one frame and releases there in the next.
  void Tap(Vec2 at) {
    world().input().TouchDown(0, at);
    Run(1);
    world().input().TouchUp(0, at);
    Run(1);
  }

  EventSystem* events_ = nullptr;
  std::shared_ptr<std::vector<std::string>> log_ = std::make_shared<std::vector<std::string>>();
};

}  // namespace pel::test
