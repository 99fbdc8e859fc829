#pragma once
// A guide picture loaded by address, fitted to the screen: a wide picture spans the screen's
// width less 40, a tall one half its height less 20. The first picture loaded is kept and shown
// again for every later call, whatever address it is given.
#include <memory>

#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "ui/UITipsBase.h"

namespace pel {

class UIDaoShiTextureTips : public UITipsBase {
 public:
  /// The child "RawImage".
  Ref<RawImage> rawImage;
  /// The picture once loaded (the default texture when nothing arrived).
  std::shared_ptr<Texture> defaultTex;

  /// Shows the kept picture, or loads the one at `textUrl` (the image hidden until it arrives).
  void Show(const TipsContent& textUrl, std::function<void()> action) override;
  /// Deactivates the tips at once.
  void Hide(std::function<void()> action) override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIDaoShiTextureTips>(*this); }

 private:
  void Keep(std::shared_ptr<Texture> picture);
  void FitToScreen(const Texture& picture);
};

}  // namespace pel
