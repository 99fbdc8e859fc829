#pragma once
// The photo button on a fold-out menu: a tap folds the menu it sits in.
#include "engine/ui/Button.h"

namespace pel {

class UIPhotoButton : public Behaviour<UIPhotoButton> {
 public:
  Ref<Button> m_btnPhoto;

  void Start() override;
  void OnClick();
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIPhotoButton>(*this); }
};

}  // namespace pel
