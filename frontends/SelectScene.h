#pragma once
// Chooses the AR scene once the floor's content is placed: the phone-maker AR-engine scene on
// Android devices that support it, the AR-framework scene on other phones, a fixed scene in
// desktop test mode.
#include <functional>

#include "engine/core/GameObject.h"

namespace pel {

class SelectScene : public Behaviour<SelectScene> {
 public:
  static constexpr int kMainScene = 0;
  static constexpr int kAREngineScene = 1;
  static constexpr int kARFoundationScene = 2;
  static constexpr int kDesktopTestScene = 4;

  /// The last one created, or null.
  static SelectScene* Instance();
  /// Whether the phone-maker AR engine can run on this device; unset: the world's maker AR
  /// engine device says (none: it cannot).
  static inline std::function<bool()> arEngineAvailable;

  /// The scene loaded in desktop test mode (a scene setting).
  int sceneIndex = kDesktopTestScene;

  void Awake() override;
  void OnDestroy() override;
  /// Loads scene `value` at the start of the next frame; it replaces the current one.
  void LoadScene(int value);
  void EnterScene();
  std::shared_ptr<Component> Clone() const override { return std::make_shared<SelectScene>(*this); }
};

}  // namespace pel
