#pragma once
// The store panel: the card of the shop in view and the comments button whose comments fly
// across the screen.
#include <functional>
#include <optional>

#include "backend/BackendRecords.h"
#include "ui/UIPanelBase.h"

namespace pel {

class StoreController;
class UIButtonComment;
class UIStoreInfo;
class WordGenerator;

class UIStore : public UIPanelBase {
 public:
  /// The red packet view; nothing shows it.
  Ref<GameObject> m_RedPackage;
  /// The card's object.
  Ref<RectTransform> m_StoreH5Panel;
  Ref<UIButtonComment> m_BtnComment;
  Ref<WordGenerator> wordGenerator;
  Ref<UIStoreInfo> m_uiStoreInfo;
  /// The record the card shows.
  std::optional<StoreInfo> m_storeInfo;

  /// Registers; the card "ShopH5Panel", the comments button "BtnComment" and "WordGenerator".
  void Init() override;
  /// Shows the card with `storeInfo` (and the panel) or folds it; the comments button shows
  /// exactly while visible. Nothing when the card already shows that record.
  void ShowOrHideShopH5Panel(bool visible, const StoreInfo* storeInfo, std::function<void()> action = {});
  /// Starts the shop's flying comments, or stops them when they fly.
  void ShowOrHideShopComment(StoreController* shop);
  /// The base hide, folding the card.
  void Hide(float waitTime, std::function<void()> action) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIStore>(*this); }
};

}  // namespace pel
