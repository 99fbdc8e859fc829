#pragma once
// A GIF screen of the floor model: the animated-picture player on the same object plays while
// the user is near; the screen stays hidden until the GIF has loaded.
#include <string>

#include "engine/media/GifPlayer.h"
#include "props/AdvertiseController.h"

namespace pel {

class GifController : public AdvertiseController {
 public:
  std::string gifUrl;
  /// The player on the same object.
  Ref<GifPlayer> player;

  /// Makes the content type "GifController" (no settings) known to content loading.
  static void Register();

  /// Gives the player `url`; the renderer shows once the GIF is ready.
  void Init(const std::string& url) override;
  /// Wakes, loads the GIF (once) and plays it.
  void EnterPropArea() override;
  /// Pauses, then sleeps.
  void ExitPropArea() override;
  std::shared_ptr<Component> Clone() const override;

 private:
  void ShowRenderer(bool on);
};

}  // namespace pel
