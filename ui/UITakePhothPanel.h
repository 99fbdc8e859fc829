#pragma once
// A photo panel with a picture and save and close buttons that do nothing; shown and hidden as
// every panel.
#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "ui/UIPanelBase.h"

namespace pel {

class UITakePhothPanel : public UIPanelBase {
 public:
  Ref<RawImage> m_photo;
  Ref<Button> m_btnSave;
  Ref<Button> m_btnClose;
  std::shared_ptr<Texture> m_texture;

  /// Registers; takes the first picture among its children, "BtnSave" and "BtnClose".
  void Init() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UITakePhothPanel>(*this); }
};

}  // namespace pel
