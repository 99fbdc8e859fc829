#pragma once
// The drawing panel: undo, a screenshot of the AR view with the strokes (saved, announced to
// the phone's gallery and shown in the panel), and close.
#include <ctime>
#include <string>

#include "engine/core/Application.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "ui/UIPanelBase.h"

namespace pel {

class UIDrawLinePanel : public UIPanelBase {
 public:
  static constexpr const char* kGalleryClass = "com.example.scanfile.SaveImageActivity";
  static constexpr const char* kGalleryMethod = "scanFile";
  static constexpr const char* kSavedMessage = "保存成功辣٩(๑>◡<๑)۶ ";

  Ref<Button> m_BtnRedo;
  Ref<Button> m_BtnTakePhoto;
  Ref<Button> m_BtnExit;
  /// Shows the last screenshot.
  Ref<RawImage> pic;
  /// The screenshots' folder; empty where the platform has none.
  std::string savePath;
  /// The last screenshot written.
  std::string path_Save;

  /// Registers; "BtnRedo" undoes, "BtnTakePhoto" takes a screenshot, "BtnExit" closes, and the
  /// picture "Picture".
  void Init() override;
  /// Hides every tips and panel, stops a running navigation and turns drawing on; no animation.
  void Show(float waitTime, std::function<void()> action) override;
  /// Turns drawing off and brings the main panel's right-hand bar back.
  void Hide(float waitTime, std::function<void()> action) override;
  /// Names the file and picks the folder, then takes the screenshot over the next frames.
  void StartScreenShoot();

  /// "p_w_picpath" + day, hour, minute and second without leading zeros + ".png".
  static std::string ScreenshotName(const std::tm& local);
  /// The screenshots' folder on `app`'s platform; `previous` where the platform has no rule.
  static std::string ScreenshotFolder(const Application& app, const std::string& previous);
  /// `folder` + `name`, with "-1", "-2", … before ".png" when that file exists.
  static std::string FreePath(const std::string& folder, const std::string& name);
  std::shared_ptr<Component> Clone() const override { return std::make_shared<UIDrawLinePanel>(*this); }

 private:
  /// Hides the UI for the frame it captures, then writes `name` in `folder` (made unique).
  Routine ScreenShoot(std::string folder, std::string name);
  void SetUIScale(float scale);
};

}  // namespace pel
