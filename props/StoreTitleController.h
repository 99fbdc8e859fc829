#pragma once
// A store title board of the floor model: lit with its picture and tint while the user is near;
// after the user leaves it fades for 1/speed s per unit of its material's "_FadeOut", then sleeps.
#include <memory>

#include "engine/math/Math.h"
#include "engine/render/Texture.h"
#include "props/FxShaderController.h"

namespace pel {

class StoreTitleController : public FxShaderController {
 public:
  /// The board's picture: its authored material's main texture.
  std::shared_ptr<Texture> texture;
  /// Its tint; authored.
  Vec4 color{1, 1, 1, 1};
  /// Fade units per second; authored.
  float speed = 5;
  /// The user is near.
  bool show = false;
  /// Counts down after the user leaves; the board sleeps once it is below 0.
  float fadeOut = 0;

  /// Makes the content type "StoreTitleController" (settings "matIndex", "speed", "color")
  /// known to content loading.
  static void Register();

  /// Wakes with its own copy of the effect material showing the picture in the tint.
  void EnterPropArea() override;
  /// Only starts the fade; the board sleeps when it ends.
  void ExitPropArea() override;
  void Update() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<StoreTitleController>(*this); }
};

}  // namespace pel
