#pragma once
// A picture board: wakes when the user comes near and shows its picture, fitted so that the
// longer side is 760 layout units; a tap opens the picture in the advertising panel.
#include <memory>
#include <string>

#include "engine/render/Texture.h"
#include "engine/ui/RawImage.h"
#include "props/PropControllerBase.h"

namespace pel {

class AdvertiseController : public PropControllerBase {
 public:
  /// Layout units of the shown picture's longer side.
  static constexpr float kLongerSide = 760;

  /// The picture surface, the first child of the first child of the first child.
  Ref<RawImage> contentRawImg;
  std::string coverPic;
  /// The picture once loaded (the default texture when nothing arrived); kept for the run.
  std::shared_ptr<Texture> defaultTex;

  using PropControllerBase::Init;
  /// Takes the surface and keeps `url` as coverPic.
  virtual void Init(const std::string& url);
  /// Wakes, then shows the picture at propIcon (loaded on the first wake).
  void EnterPropArea() override;
  /// Opens the advertising panel with the loaded picture.
  void OnMouseDown() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<AdvertiseController>(*this); }

 private:
  void ShowPicture(std::shared_ptr<Texture> picture);
};

}  // namespace pel
