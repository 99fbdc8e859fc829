/*
 * Places an advertising picture with its back button and takes the panel down in two stages. Init
 * looks up both parts, so it has to run before SetAdvertiseTexture can place them. Hide lets the
 * base hide finish, then starts a timer that deactivates the object.
 */
#include "ui/UIAdvertise.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "ui/UIMgr.h"

namespace pel {
namespace {

constexpr float kBackButtonGap = 77;
constexpr double kDeactivateSeconds = 0.3;

}  // namespace

void UIAdvertise::Init() {
  UIPanelBase::Init();
  if (!m_advertiseRawImage) {
    Transform* picture = transform().Find("BG");
    m_advertiseRawImage = picture ? picture->gameObject()->GetComponent<RawImage>() : nullptr;
  }
  m_btnBack = gameObject()->GetComponentInChildren<Button>(true);
  if (Button* back = m_btnBack.Get()) {
    Ref<UIAdvertise> self(this);
    back->onClick.AddListener([self] {
      if (self) self->Hide(0, {});
    });
  }
  if (!m_advertiseRawImage || !m_btnBack) Debug::LogError("UIAdvertise: the picture or the back button is missing");
}

void UIAdvertise::SetAdvertiseTexture(std::shared_ptr<Texture> texture) {
  RawImage* picture = m_advertiseRawImage.Get();
  if (!texture || !picture) return;
  // Read now, because the move on the next line empties `texture`.
  const float height = static_cast<float>(texture->height);
  picture->texture = std::move(texture);
  picture->SetNativeSize();
  RectTransform* back = m_btnBack ? m_btnBack->gameObject()->GetComponent<RectTransform>() : nullptr;
  // A picture 600 high puts the button at y = -300 - 77 = -377.
  if (back) back->anchoredPosition = {0, -height / 2 - kBackButtonGap};
}

void UIAdvertise::Hide(float waitTime, std::function<void()> action) {
  Ref<UIAdvertise> self(this);
  UIPanelBase::Hide(waitTime, [self, action = std::move(action)] {
    // The caller's action runs even if the panel is gone by then; only the panel's own steps are
    // skipped.
    if (action) action();
    if (!self) return;
    UIMgr::RunLater(*self, kDeactivateSeconds, [self] {
      if (!self) return;
      self->isMove = false;
      // Shown again meanwhile: stays on screen.
      if (!self->m_visible) self->gameObject()->SetActive(false);
    });
  });
}

}  // namespace pel
