#pragma once
// The loading screen: the intro video plays while a progress bar creeps forward at a third per
// second. The bar appears 6 s after the show and heads for one half; once the content has loaded
// (target 1) it runs to full, from its value then (at most one half counted), and the first tips
// appear.
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Slider.h"
#include "ui/UIPanelBase.h"

namespace pel {

class UILoadSliderPanel : public UIPanelBase {
 public:
  static constexpr const char* kScanText = "请移动手机扫描四周，\n发现机场AR新体验！";

  /// The video player of the first child.
  Ref<VideoPlayer> m_VideoObj;
  /// The progress bar of the second child; values 0 to 1.
  Ref<Slider> m_Slider;
  /// A target is set.
  bool m_sliderLoad = false;
  /// Frame-clock seconds when the target was last set.
  float m_sliderLoadTime = 0;
  /// The bar's value when the target was last set.
  float tempSliderValue = 0;
  /// The target; never lowered.
  float m_sliderLoadValue = 0;

  /// Registers, then takes the video player (attached when missing, and shown on the first
  /// child's raw image) and the progress bar.
  void Init() override;
  /// Activates the panel, plays "/Video/loadvideo.mp4" of the streaming-assets folder and shows
  /// the bar 6 s later with the target one half.
  void Show(float waitTime, std::function<void()> action) override;
  /// Deactivates the panel, which stops the video.
  void Hide(float waitTime, std::function<void()> action) override;
  /// Raises the target to `value` (never lowers it) and restarts the bar's run from its value now.
  void SetSliderLoadValue(float value);

  void Update() override;
  void OnDisable() override;
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UILoadSliderPanel>(*this); }

 private:
  Routine ShowLoadSlider();
  void FinishLoading();
};

}  // namespace pel
