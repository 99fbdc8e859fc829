/*
 * Fills the store card and animates its height. Init either fills a hidden card directly or folds
 * a shown one first and refills it when the fold ends. Each change of height only sets a target;
 * Update moves towards it and, on arrival, runs either the waiting request or the fold's action.
 * m_isShow changes when a move starts, so it tells where the card is heading, not where it is.
 */
#include "ui/UIStoreInfo.h"

#include <algorithm>
#include <cmath>

#include "content/ResourceManager.h"
#include "core/GlobalDataTools.h"
#include "engine/core/World.h"
#include "engine/text/Utf16.h"
#include "ui/UIChildren.h"

namespace pel {
namespace {

void LoadPicture(const Ref<RawImage>& image, const std::string& url) {
  // The load may finish after the image is gone, so the callback holds a Ref and checks it; a
  // failed load shows the default texture.
  ResourceManager::Instance()->LoadImage(url, [image](std::shared_ptr<Texture> picture) {
    if (RawImage* shown = image.Get()) shown->texture = picture ? picture : GlobalDataTools::Instance().DefaultTexture();
  });
}

void SetText(const Ref<Text>& text, const std::string& value) {
  if (text) text->text = value;
}

// Drops the line breaks too, which ShowDesc relies on: it derives the line count from the text
// length alone. "a b" becomes "ab".
std::string WithoutSpaces(std::string text) {
  std::erase_if(text, [](char c) { return c == '\n' || c == ' ' || c == '\t' || c == '\r'; });
  return text;
}

}  // namespace

void UIStoreInfo::FindParts() {
  if (found_) return;
  // Set before the search, so the lookups and the click listener are done once even when "Content"
  // is missing.
  found_ = true;
  m_rect = GetComponent<RectTransform>();
  Transform* content = transform().Find("Content");
  m_content = content ? content->gameObject() : nullptr;
  if (!content) return;
  if (Transform* mask = content->Find("IconMask")) m_storeIcon = FindInDescendants<RawImage>(*mask, "Icon");
  m_storeName = FindInDescendants<Text>(*content, "Name");
  m_storeType = FindInDescendants<Text>(*content, "Type");
  m_storeTime = FindInDescendants<Text>(*content, "Time");
  m_discountIcon = FindInDescendants<RawImage>(*content, "DiscountIcon");
  m_discountText = FindInDescendants<Text>(*content, "DiscountText");
  if (Transform* desc = content->Find("Desc")) {
    if (Transform* view = FindDescendant(*desc, "Scroll View")) {
      // Searched below the scroll view, since the card's own root child is also called "Content".
      Transform* inner = FindDescendant(*view, "Content");
      Transform* first = inner ? inner->GetChild(0) : nullptr;
      m_storeDesc = first ? first->gameObject()->GetComponent<Text>() : nullptr;
    }
  }
  m_btnShowDesc = FindInDescendants<Button>(*content, "BtnShow");
  Ref<UIStoreInfo> self(this);
  if (m_btnShowDesc) m_btnShowDesc->onClick.AddListener([self] {
    if (self) self->OnBtnShowDescClick();
  });
}

void UIStoreInfo::Init(const StoreInfo& storeInfo) {
  FindParts();
  if (m_isMove) {
    later_ = LaterRequest{true, storeInfo};
    return;
  }
  if (m_isShow && m_storeInfo.storeId == storeInfo.storeId) return;
  // Stored before the fold starts, because Update passes m_storeInfo to the fold's action. With
  // shop 3 shown, Init(5) stores 5, folds to 0, and the action then fills in 5 and rises to 335.
  m_storeInfo = storeInfo;
  if (!m_isShow) {
    SetStoreInfo(storeInfo);
    return;
  }
  Ref<UIStoreInfo> self(this);
  Hide(nullptr, 0, [self](const StoreInfo& info) {
    if (self) self->SetStoreInfo(info);
  });
}

void UIStoreInfo::SetStoreInfo(const StoreInfo& storeInfo) {
  LoadPicture(m_storeIcon, storeInfo.faceImg);
  SetText(m_storeName, storeInfo.storeName);
  const std::string open = storeInfo.openTime.empty() ? std::string() : storeInfo.openTime.front();
  // The category appears only together with an opening time: "Food" with "9-18" gives "Food |
  // 9-18", while an empty list leaves the line blank.
  SetText(m_storeType, storeInfo.openTime.empty() ? std::string() : storeInfo.mainCategory + " | " + open);
  SetText(m_storeTime, open);
  SetText(m_storeDesc, WithoutSpaces(storeInfo.storeDesc));
  const bool tagged = !storeInfo.tagList.empty();
  if (m_discountIcon) m_discountIcon->gameObject()->SetActive(tagged);
  if (m_discountText) m_discountText->gameObject()->SetActive(tagged);
  if (tagged) {
    SetText(m_discountText, storeInfo.tagList.front().tagType);
    LoadPicture(m_discountIcon, storeInfo.tagList.front().tagIconUrl);
  }
  // Show does nothing during a move, so this must be reached with the card at rest, as it is from
  // Init and from the end of a fold.
  Show({});
}

void UIStoreInfo::Show(std::function<void()>) {
  if (m_isMove) return;
  m_isShow = true;
  SetArrow(1);
  MoveTo(kShownHeight);
}

void UIStoreInfo::Hide(const StoreInfo*, int, std::function<void(const StoreInfo&)> action) {
  if (m_isMove) {
    // Replaces any show that was waiting, so the latest request wins.
    later_ = LaterRequest{};
    return;
  }
  // The action is dropped, not run, when the card is already hidden.
  if (!m_isShow) return;
  m_isShow = false;
  SetArrow(1);
  hideAction = std::move(action);
  MoveTo(0);
}

void UIStoreInfo::OnBtnShowDescClick() {
  if (m_isMove) return;
  if (m_showDesc) {
    HideDesc();
  } else {
    ShowDesc();
  }
}

void UIStoreInfo::ShowDesc() {
  if (m_isMove) return;
  const int n = m_storeDesc ? static_cast<int>(Utf16Length(m_storeDesc->text)) : 0;
  // Integer division plus one, so an empty text still gets one line. 56 characters give 3 lines,
  // 121.5 high, and a card of 566.5. Ten lines reach 850 exactly; beyond that the card stops
  // growing while the text keeps its full height.
  const float h = static_cast<float>(n / kLineCharacters + 1) * kLineHeight;
  if (RectTransform* descRect = m_storeDesc ? m_storeDesc->GetComponent<RectTransform>() : nullptr) descRect->sizeDelta.y = h;
  SetArrow(-1);
  MoveTo(std::min(h + kShownHeight + kDescExtra, kMaxHeight));
  m_showDesc = true;
}

void UIStoreInfo::HideDesc() {
  if (m_isMove) return;
  SetArrow(1);
  MoveTo(kShownHeight);
  m_showDesc = false;
}

void UIStoreInfo::MoveTo(float height) {
  m_isMove = true;
  // The target keeps the current width, so only the height animates.
  m_targetSize = Vec2(m_rect ? m_rect->sizeDelta.x : 0, height);
}

void UIStoreInfo::SetArrow(float y) {
  // The arrow is the button's first child; a y scale of -1 turns it upside down while the
  // description is open.
  Transform* arrow = m_btnShowDesc ? m_btnShowDesc->transform().GetChild(0) : nullptr;
  if (arrow) arrow->SetLocalScale(Vec3(1, y, 1));
}

void UIStoreInfo::Update() {
  RectTransform* rect = m_rect.Get();
  if (!m_isMove || !rect) return;
  // A slow frame would carry the card past its target.
  const float t = std::min(World::Get().time().deltaTime() * moveSpeed, 1.0f);
  // Covers a share of the remaining distance each frame: at speed 8 and 0.1 s frames, 0 to 335
  // goes through 268 and 321.6. The steps keep shrinking, hence the 0.05 tolerance for arrival.
  rect->sizeDelta = rect->sizeDelta + (m_targetSize - rect->sizeDelta) * t;
  if (std::abs(rect->sizeDelta.y - m_targetSize.y) >= 0.05f) return;
  // Cleared before anything below runs, since Init, Hide and Show would otherwise treat the card
  // as still moving.
  m_isMove = false;
  // Taken out of the member first, so it runs at most once and the next move starts without it.
  auto action = std::exchange(hideAction, nullptr);
  // A later request replaces the refill the fold was for.
  if (auto later = std::exchange(later_, std::nullopt)) {
    if (later->show) {
      Init(later->info);
    } else {
      Hide(nullptr, 0, {});
    }
    return;
  }
  if (action) action(m_storeInfo);
}

}  // namespace pel
