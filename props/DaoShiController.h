#pragma once
// A guide figure: its sign shows a picture with the guide material, loaded on the first wake;
// a tap shows the larger picture at jumpUrl in the guide-image tips.
#include <memory>
#include <string>

#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "props/PropControllerBase.h"

namespace pel {

class DaoShiController : public PropControllerBase {
 public:
  /// The picture on the figure.
  std::string textUrl;
  /// That picture once loaded (the default texture when nothing arrived); kept for the run.
  std::shared_ptr<Texture> defaultTex;
  /// The larger picture shown on a tap; empty: a tap does nothing.
  std::string jumpUrl;

  using PropControllerBase::Init;
  /// Gives the figure's first child its own copy of GameMgr::daoshiMat and keeps `url`.
  void Init(const std::string& url);
  /// Wakes and shows the picture; the first time the figure stays hidden until it arrives.
  void EnterPropArea() override;
  void OnMouseDown() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<DaoShiController>(*this); }

 private:
  void ShowPicture();
  void SetChildrenActive(bool on);

  /// The sign's material; each figure has its own, so their pictures stay apart.
  std::shared_ptr<Material> mat_;
};

}  // namespace pel
