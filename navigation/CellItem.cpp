/*
 * Fills a reusable list cell and turns its tap into navigation or a request to scan. SetData
 * stores the entry, rewires the button and asks for the picture, whose answer lands only if load_
 * has not moved on. Disabling the cell drops the texture, and OnEnable requests it again from
 * serverImageUrl, so a cell filled while inactive gets its picture once it is shown.
 */
#include "navigation/CellItem.h"

#include "content/ResourceManager.h"
#include "core/GameMgr.h"
#include "core/GlobalDataTools.h"
#include "engine/core/Debug.h"
#include "navigation/NavigationTargetListButton.h"
#include "navigation/UIARContent.h"
#include "ui/UIHandScanVideoTips.h"
#include "ui/UIMgr.h"
#include "ui/UITipsMgr.h"

namespace pel {

void CellItem::Bind() {
  // SetData can come before the first OnEnable, so whichever runs first does the search.
  if (bound_) return;
  bound_ = true;
  CoverImageButton = Ref<Button>(gameObject()->GetComponentInChildren<Button>(true));
  coverImage = Ref<RawImage>(gameObject()->GetComponentInChildren<RawImage>(true));
  targetName = Ref<Text>(gameObject()->GetComponentInChildren<Text>(true));
}

void CellItem::SetData(const ItemData* data) {
  Bind();
  const bool has = data != nullptr;
  Button* button = CoverImageButton.Get();
  if (button) {
    button->interactable = has;
    // A recycled cell still holds the listener of its former entry, and a tap would otherwise run
    // OnClick twice.
    button->onClick.RemoveAllListeners();
  }
  if (RawImage* image = coverImage.Get()) image->SetEnabled(has);
  if (Text* name = targetName.Get()) name->SetEnabled(has);
  // Makes an older request stale even where SetShowTex does not count up: for an empty entry or an
  // inactive cell.
  ++load_;
  if (!has) {
    _data.reset();
    targetObj = nullptr;
    Debug::LogError("________当前_data数据为空");
    return;
  }
  _data = *data;
  Ref<CellItem> self(this);
  if (button) button->onClick.AddListener([self] {
    if (self) self->OnClick();
  });
  targetObjName = data->ImageName;
  if (Text* name = targetName.Get()) name->text = data->ImageName;
  targetObj = data->targetObj;
  SetServerImageUrl(data->imageUrl);
}

void CellItem::SetServerImageUrl(const std::string& url) {
  serverImageUrl = url;
  // The former picture goes at once, so it does not stand beside the new name during loading.
  if (RawImage* image = coverImage.Get()) image->texture = nullptr;
  SetShowTex(url);
}

void CellItem::SetShowTex(const std::string& url) {
  ResourceManager* resources = ResourceManager::Instance();
  if (!gameObject()->activeInHierarchy() || !resources) return;
  const uint64_t load = ++load_;
  Ref<CellItem> self(this);
  resources->LoadImage(url, [self, load](std::shared_ptr<Texture> texture) {
    CellItem* cell = self.Get();
    // A recycled cell may show another entry by now; only its current picture lands.
    if (!cell || cell->load_ != load) return;
    // A load that brings no texture falls back to the default picture.
    cell->defaultTex = texture ? std::move(texture) : GlobalDataTools::Instance().DefaultTexture();
    if (RawImage* image = cell->coverImage.Get()) image->texture = cell->defaultTex;
  });
}

void CellItem::OnEnable() {
  Bind();
  if (_data) SetShowTex(serverImageUrl);
}

void CellItem::OnDisable() {
  // A picture still on its way must not land after the texture is cleared below.
  ++load_;
  if (RawImage* image = coverImage.Get()) image->texture = nullptr;
}

void CellItem::OnClick() {
  GameObject* goal = targetObj.Get();
  Debug::LogError("________点击了" + (goal ? goal->name() : std::string()));
  GameMgr* game = GameMgr::Instance();
  UIARContent* panel = UIARContent::Current();
  if (game && (game->runAtWindow || game->m_hasLocated)) {
    // An entry without a target ends here and does not fall through to the scan prompt.
    if (!goal) return;
    if (Transform* marker = goal->transform().GetChild(0)) marker->gameObject()->SetActive(true);
    if (panel) panel->BeginNavigation(*goal, targetObjName);
    return;
  }
  if (panel) panel->Hide(0, {});
  UITipsMgr* tips = UIMgr::Tips();
  if (UIHandScanVideoTips* scan = tips ? tips->m_UIHandScanVideoTips.Get() : nullptr) {
    scan->Show(std::string(NavigationTargetListButton::kScanFirstText), {});
  }
}

}  // namespace pel
