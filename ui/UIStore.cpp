/*
 * Ties the store panel to its card and its flying comments. A found shop goes through
 * ShowOrHideShopH5Panel, which records it, hands it to the card and shows the panel; losing the
 * shop folds the card and stops the comments. The card animates on its own and may still be moving
 * when the next request arrives.
 */
#include "ui/UIStore.h"

#include "engine/core/Debug.h"
#include "props/StoreController.h"
#include "ui/UIButtonComment.h"
#include "ui/UIChildren.h"
#include "ui/UIStoreInfo.h"
#include "ui/WordGenerator.h"

namespace pel {
namespace {

GameObject* ObjectOf(const Component* c) { return c ? c->gameObject() : nullptr; }

}  // namespace

void UIStore::Init() {
  UIPanelBase::Init();
  Transform* card = FindDescendant(transform(), "ShopH5Panel");
  Transform* button = FindDescendant(transform(), "BtnComment");
  Transform* words = FindDescendant(transform(), "WordGenerator");
  Transform* packet = FindDescendant(transform(), "RedPackage");
  if (!card || !button || !words) Debug::LogError("UIStore: ShopH5Panel, BtnComment or WordGenerator is missing");
  if (card) {
    m_StoreH5Panel = card->gameObject()->GetComponent<RectTransform>();
    m_uiStoreInfo = GetOrAddComponent<UIStoreInfo>(*card->gameObject());
  }
  if (button) {
    m_BtnComment = GetOrAddComponent<UIButtonComment>(*button->gameObject());
    // Set before the button's Init, so the button already knows its store there.
    m_BtnComment->store = Ref<UIStore>(this);
    m_BtnComment->Init();
  }
  if (words) wordGenerator = GetOrAddComponent<WordGenerator>(*words->gameObject());
  m_RedPackage = packet ? packet->gameObject() : nullptr;
}

void UIStore::ShowOrHideShopH5Panel(bool visible, const StoreInfo* storeInfo, std::function<void()>) {
  UIStoreInfo* card = m_uiStoreInfo.Get();
  // A waiting request rules out the shortcut. If shop 7 is shown, a fold is waiting and 7 is found
  // again, the call must reach the card to replace that fold. The test ignores `visible`, so a
  // fold has to pass a null record, as Hide does.
  if (card && card->m_isShow && !card->HasLaterRequest() && storeInfo && m_storeInfo &&
      m_storeInfo->storeId == storeInfo->storeId) {
    return;
  }
  if (visible) {
    if (GameObject* object = ObjectOf(card)) object->SetActive(true);
    if (storeInfo) {
      m_storeInfo = *storeInfo;
      if (card) card->Init(*storeInfo);
      UIPanelBase::Show(0, {});
    }
  } else {
    if (card) card->Hide(nullptr, 0, {});
    if (GameObject* words = ObjectOf(wordGenerator.Get())) words->SetActive(false);
    if (m_BtnComment) m_BtnComment->SetIcon(0);
  }
  if (GameObject* button = ObjectOf(m_BtnComment.Get())) button->SetActive(visible);
}

// A null shop can stop running comments but never starts any.
void UIStore::ShowOrHideShopComment(StoreController* shop) {
  GameObject* words = ObjectOf(wordGenerator.Get());
  if (!words) return;
  if (words->activeSelf()) {
    words->SetActive(false);
  } else if (shop) {
    // The text is handed over before activation, so the generator has this shop's comments when it
    // becomes active.
    wordGenerator->str = shop->comments;
    words->SetActive(true);
  }
}

void UIStore::Hide(float waitTime, std::function<void()> action) {
  UIPanelBase::Hide(waitTime, std::move(action));
  // Runs even when the base hide was ignored, for instance during an animation; the null record
  // gets it past the same-shop test.
  ShowOrHideShopH5Panel(false, nullptr);
}

}  // namespace pel
