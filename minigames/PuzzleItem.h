#pragma once
// One piece of the puzzle: shows a part of the picture and is dragged onto another piece to
// swap the two.
#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace pel {

class PuzzleItem : public Behaviour<PuzzleItem>, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  /// Draw order while dragged, and at rest.
  static constexpr int kDraggedOrder = 10;
  static constexpr int kRestingOrder = 4;

  /// The slot the piece occupies now.
  int itemIndex = 0;
  /// The part of the picture it shows.
  int spriteIndex = 0;
  Ref<RectTransform> rect;
  Ref<Canvas> canvas;
  Ref<Image> m_Image;
  Vec2 OrginalPos{0, 0};
  Vec2 m_targetPos{0, 0};
  bool move = false;

  void Awake() override;
  void Init(int value1, std::shared_ptr<Sprite> sprite, int value2);
  void MoveTo(Vec2 pos);
  void SetDrawOrder(int order);
  void Update() override;
  void OnBeginDrag(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;
  void OnEndDrag(const PointerEventData& event) override;
};

}  // namespace pel
