#pragma once
// An advertising picture tapped in the AR view, shown at its own size with a back button 77
// units under it.
#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIPanelBase.h"

namespace pel {

class UIAdvertise : public UIPanelBase {
 public:
  /// The picture, child "BG".
  Ref<RawImage> m_advertiseRawImage;
  /// The first button among the children; a tap hides the panel.
  Ref<Button> m_btnBack;

  /// Registers, then takes the picture (unless set) and the back button.
  void Init() override;
  /// Shows `texture` at its pixel size with the back button under it; null changes nothing.
  void SetAdvertiseTexture(std::shared_ptr<Texture> texture);
  /// The base hide; 0.3 s after it completes the panel is deactivated.
  void Hide(float waitTime, std::function<void()> action) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIAdvertise>(*this); }
};

}  // namespace pel
