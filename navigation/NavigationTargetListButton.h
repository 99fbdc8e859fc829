#pragma once
// One destination of the target list: a button that starts a navigation run to its target, or
// asks the user to scan first while the phone is not located.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"

namespace pel {

class NavigationTargetListButton : public Behaviour<NavigationTargetListButton> {
 public:
  /// Shown on the hand-scan tip when a run is asked for before the phone is located.
  static constexpr const char* kScanFirstText = "请移动手机扫描四周，\n发现机场AR新体验！";

  Ref<GameObject> target;
  Ref<Text> m_Text;
  Ref<RawImage> m_Image;
  Ref<Button> m_button;
  std::string targetName;

  /// Finds its label among its children and its button.
  void Awake() override;
  /// Listens to its button.
  void Start() override;

  void SetText(const std::string& text);
  /// Shows the picture at `url` (the default picture when it cannot be loaded).
  void SetIcon(const std::string& url);
  /// Hides the marker of the target set before, then takes `go`.
  void SetTarget(GameObject* go);
  /// Starts a run to the target when in desktop test mode or located; else the hand-scan tip.
  void OnBtnClicked();
};

}  // namespace pel
