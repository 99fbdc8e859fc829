/*
 * Loads the board's picture on the first wake and keeps it in defaultTex, which later wakes and
 * the tap reuse. Init must run first, because it finds the surface that EnterPropArea draws on.
 * The load ends in ShowPicture, which stores, shows and fits the picture.
 */
#include "props/AdvertiseController.h"

#include "content/ResourceManager.h"
#include "core/GlobalDataTools.h"
#include "engine/core/Debug.h"
#include "engine/ui/RectTransform.h"
#include "props/PictureSurface.h"
#include "ui/UIAdvertise.h"
#include "ui/UIPanelMgr.h"

namespace pel {
namespace {

/// The longer side kLongerSide, the other in proportion.
void FitLongerSide(RawImage& surface, const Texture& picture) {
  RectTransform* rect = surface.rectTransform();
  if (!rect || picture.empty()) return;
  const float w = static_cast<float>(picture.width);
  const float h = static_cast<float>(picture.height);
  const float k = AdvertiseController::kLongerSide;
  // A picture of 1920 by 1080 becomes 760 by 427.5, and one of 1080 by 1920 becomes 427.5 by 760;
  // a square one is 760 both ways.
  rect->sizeDelta = w >= h ? Vec2(k, k * h / w) : Vec2(k * w / h, k);
}

}  // namespace

void AdvertiseController::Init(const std::string& url) {
  GameObject* surface = FirstChildAt(transform(), 3);
  contentRawImg = Ref<RawImage>(surface ? PictureSurface(*surface) : nullptr);
  coverPic = url;
}

void AdvertiseController::EnterPropArea() {
  PropControllerBase::EnterPropArea();
  RawImage* surface = contentRawImg.Get();
  if (!surface) return;
  if (defaultTex) {
    surface->texture = defaultTex;
    return;
  }
  Debug::LogError("________ 广告");
  // The callback tests this reference first, so a picture that arrives after the board is gone is
  // dropped.
  Ref<AdvertiseController> self(this);
  ResourceManager::Instance()->LoadImage(propIcon, [self](std::shared_ptr<Texture> picture) {
    // The fallback is cached like a real picture, so a failed load is not tried again on later
    // wakes.
    if (self) self->ShowPicture(picture ? std::move(picture) : GlobalDataTools::Instance().DefaultTexture());
  });
}

void AdvertiseController::ShowPicture(std::shared_ptr<Texture> picture) {
  defaultTex = std::move(picture);
  RawImage* surface = contentRawImg.Get();
  if (!surface) return;
  surface->texture = defaultTex;
  FitLongerSide(*surface, *defaultTex);
}

void AdvertiseController::OnMouseDown() {
  UIPanelMgr* panels = UIPanelMgr::Instance();
  UIAdvertise* panel = panels ? panels->m_UIAdvertisePanel.Get() : nullptr;
  if (!panel) return;
  panel->Show(0, {});
  panel->SetAdvertiseTexture(defaultTex);
}

}  // namespace pel
