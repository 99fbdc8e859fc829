/*
 * Puts a downloaded picture on the sign's own material. Init must come first, as it creates mat_
 * and stores the address that the first wake loads; later wakes reuse the cached texture.
 */
#include "props/DaoShiController.h"

#include "content/ResourceManager.h"
#include "core/GameMgr.h"
#include "core/GlobalDataTools.h"
#include "engine/core/Debug.h"
#include "engine/render/MeshRenderer.h"
#include "ui/UIMgr.h"
#include "ui/UITipsMgr.h"

namespace pel {

void DaoShiController::Init(const std::string& url) {
  GameMgr* game = GameMgr::Instance();
  Transform* sign = transform().GetChild(0);
  auto* renderer = sign ? sign->gameObject()->GetComponent<MeshRenderer>() : nullptr;
  if (renderer && game && game->daoshiMat) {
    // Copying the shared material keeps one figure's picture from appearing on the others. If this
    // step fails, mat_ stays null and ShowPicture does nothing.
    mat_ = std::make_shared<Material>(*game->daoshiMat);
    renderer->SetMaterial(mat_);
  } else {
    Debug::LogError("DaoShiController: no guide material or no sign renderer on " + gameObject()->name());
  }
  textUrl = url;
}

void DaoShiController::EnterPropArea() {
  PropControllerBase::EnterPropArea();
  if (defaultTex) {
    ShowPicture();
    return;
  }
  // Hiding comes before the request, so the callback's reactivation is last even if the load
  // answers at once.
  SetChildrenActive(false);
  Ref<DaoShiController> self(this);
  ResourceManager::Instance()->LoadImage(textUrl, [self](std::shared_ptr<Texture> picture) {
    if (!self) return;
    self->defaultTex = picture ? std::move(picture) : GlobalDataTools::Instance().DefaultTexture();
    self->ShowPicture();
    self->SetChildrenActive(true);
  });
  Debug::LogError("________ 导师url: " + textUrl);
}

void DaoShiController::OnMouseDown() {
  if (jumpUrl.empty()) return;
  if (UITipsMgr* tips = UIMgr::Tips()) tips->ShowDaoShiTextureTips(jumpUrl);
}

void DaoShiController::ShowPicture() {
  if (!mat_) return;
  mat_->SetMainTexture(defaultTex);
  mat_->SetTexture("_EmissionMap", defaultTex);
}

// Switches the direct children only; the figure's own object is left as it is.
void DaoShiController::SetChildrenActive(bool on) {
  Transform& figure = transform();
  for (int i = 0; i < figure.childCount(); ++i) figure.GetChild(i)->gameObject()->SetActive(on);
}

}  // namespace pel
