#pragma once
// The store card: picture, name, category and opening time, first discount tag and a
// description that unfolds. Its height animates (0 hidden, 335 shown, up to 850 unfolded); while
// it moves, fold requests are ignored, and of the shops found and lost meanwhile the last one is
// kept and done when the move ends, so the card ends on the shop found last.
#include <functional>
#include <optional>

#include "backend/BackendRecords.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "ui/UIPanelBase.h"

namespace pel {

class UIStoreInfo : public Behaviour<UIStoreInfo> {
 public:
  static constexpr float kShownHeight = 335;
  static constexpr float kDescExtra = 110;
  static constexpr float kLineHeight = 40.5f;
  static constexpr int kLineCharacters = 28;
  static constexpr float kMaxHeight = 850;

  Ref<RawImage> m_storeIcon;
  Ref<RawImage> m_discountIcon;
  Ref<Text> m_storeName;
  Ref<Text> m_storeType;
  Ref<Text> m_storeTime;
  Ref<Text> m_discountText;
  Ref<Text> m_storeDesc;
  Ref<Button> m_btnShowDesc;
  Ref<RectTransform> m_rect;
  Ref<GameObject> m_content;
  StoreInfo m_storeInfo;
  bool m_isShow = false;
  float moveSpeed = 8;
  bool m_isMove = false;
  bool m_showDesc = false;
  /// The size the card is moving to.
  Vec2 m_targetSize{0, 0};
  /// Runs with the record once a fold ends.
  std::function<void(const StoreInfo&)> hideAction;

  /// Takes `storeInfo`; fills the card now when it is hidden, else folds it first; nothing when it
  /// shows that store already. While the card moves, kept for the move's end.
  void Init(const StoreInfo& storeInfo);
  /// Fills the texts and pictures, then shows the card.
  void SetStoreInfo(const StoreInfo& storeInfo);
  void Show(std::function<void()> action);
  /// Folds the card to nothing; `action` runs with the record when the fold ends. While the card
  /// moves, kept (without `action`) for the move's end.
  void Hide(const StoreInfo* storeInfo, int state, std::function<void(const StoreInfo&)> action);
  void OnBtnShowDescClick();
  /// Unfolds the description: (n / 28 + 1) × 40.5 for n characters, the card to that + 445, at
  /// most 850.
  void ShowDesc();
  void HideDesc();
  void Update() override;
  /// Whether a show or hide waits for the move to end.
  bool HasLaterRequest() const { return later_.has_value(); }
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIStoreInfo>(*this); }

 private:
  void FindParts();
  void MoveTo(float height);
  void SetArrow(float y);
  bool found_ = false;
  struct LaterRequest {
    bool show = false;
    StoreInfo info;
  };
  std::optional<LaterRequest> later_;
};

}  // namespace pel
