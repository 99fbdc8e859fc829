/*
 * Switches line drawing on and off and takes screenshots without the UI. Show and Hide reach
 * DrawLineManager through SetDrawing. A photo starts in StartScreenShoot, which settles folder and
 * name, and goes on in the ScreenShoot routine over later frames: UI scaled to 0, capture, free
 * file name, write, UI scaled back. A successful write then updates the preview and path_Save, and
 * on Android tells the gallery.
 */
#include "ui/UIDrawLinePanel.h"

#include <filesystem>

#include "engine/anim/Animator.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/host/HostBridge.h"
#include "engine/render/ScreenCapture.h"
#include "ui/DrawLineManager.h"
#include "ui/UIChildren.h"
#include "ui/UIMainPanel.h"
#include "ui/UIMgr.h"
#include "ui/UIPanelMgr.h"
#include "ui/UITipsMgr.h"

namespace pel {
namespace fs = std::filesystem;
namespace {

constexpr const char* kName = "p_w_picpath";
constexpr const char* kExtension = ".png";

Ref<Button> Connect(Transform& root, const char* name, std::function<void()> onClick) {
  Button* button = FindInDescendants<Button>(root, name);
  if (!button) {
    Debug::LogError(std::string("UIDrawLinePanel: no button ") + name);
    return {};
  }
  button->onClick.AddListener(std::move(onClick));
  return Ref<Button>(button);
}

// Once m_canDrawLine is off, DrawLine returns before refreshing m_drawOnUI, so the value set here
// is not overwritten until drawing is on again.
void SetDrawing(bool on) {
  if (DrawLineManager* drawing = DrawLineManager::Instance()) {
    drawing->m_canDrawLine = on;
    drawing->m_drawOnUI = !on;
  }
}

}  // namespace

void UIDrawLinePanel::Init() {
  UIPanelBase::Init();
  Ref<UIDrawLinePanel> self(this);
  m_BtnRedo = Connect(transform(), "BtnRedo", [] {
    if (DrawLineManager* drawing = DrawLineManager::Instance()) drawing->DrawLineReDo();
  });
  m_BtnTakePhoto = Connect(transform(), "BtnTakePhoto", [self] {
    if (self) self->StartScreenShoot();
  });
  m_BtnExit = Connect(transform(), "BtnExit", [self] {
    if (self) self->Hide(0, {});
  });
  pic = FindInDescendants<RawImage>(transform(), "Picture");
}

void UIDrawLinePanel::Show(float, std::function<void()>) {
  // Hiding comes before the lines that open this panel: were it among the panels hidden, a later
  // hide would switch it and drawing off again.
  if (UITipsMgr* tips = UIMgr::Tips()) tips->HideAllTips({});
  if (UIPanelMgr* panels = UIPanelMgr::Instance()) panels->HideAllPanel({});
  m_visible = true;
  gameObject()->SetActive(true);
  if (stopNavigation) stopNavigation();
  SetDrawing(true);
}

// Neither the wait nor the action is used: the panel closes at once and a caller's callback does
// not run.
void UIDrawLinePanel::Hide(float, std::function<void()>) {
  m_visible = false;
  SetDrawing(false);
  UIPanelMgr* panels = UIPanelMgr::Instance();
  if (UIMainPanel* main = panels ? panels->m_MainPanel.Get() : nullptr) main->SetRightBarState(true);
  gameObject()->SetActive(false);
}

// The 5th at 9:07:03 gives "p_w_picpath5973.png". Names can repeat: day 1 with hour 12 and day 11
// with hour 2 both give the digits 112, which is one reason FreePath is needed.
std::string UIDrawLinePanel::ScreenshotName(const std::tm& local) {
  return kName + std::to_string(local.tm_mday) + std::to_string(local.tm_hour) + std::to_string(local.tm_min) +
         std::to_string(local.tm_sec) + kExtension;
}

std::string UIDrawLinePanel::ScreenshotFolder(const Application& app, const std::string& previous) {
  switch (app.platform()) {
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::LinuxPlayer:
      return app.streamingAssetsPath() + "/ScreenShot/";
    case RuntimePlatform::IPhonePlayer:
      return app.persistentDataPath() + "/ScreenShot/";
    case RuntimePlatform::Android: {
      const std::string& data = app.persistentDataPath();
      // For example, "/sdcard/Android/data/x/files" is cut before "Android" and becomes
      // "/sdcard/DCIM/ScreenShot/".
      const size_t cut = data.find("Android");
      // Without "Android" in the path there is no shared picture folder to reach.
      const std::string folder = cut == std::string::npos ? data + "/ScreenShot/" : data.substr(0, cut) + "DCIM/ScreenShot/";
      Debug::LogError("_______ savePath:  " + folder);
      return folder;
    }
    default:
      // A platform without a case keeps the folder set before; if that is empty, StartScreenShoot
      // gives up.
      return previous;
  }
}

std::string UIDrawLinePanel::FreePath(const std::string& folder, const std::string& name) {
  std::error_code ec;
  // `name` has to end in kExtension: "a.png" leaves "a", and if that file exists the next try is
  // "a-1.png".
  const std::string stem = name.substr(0, name.size() - std::string(kExtension).size());
  std::string path = folder + name;
  for (int n = 1; fs::exists(path, ec); ++n) path = folder + stem + "-" + std::to_string(n) + kExtension;
  return path;
}

void UIDrawLinePanel::StartScreenShoot() {
  const std::time_t now = static_cast<std::time_t>(World::Get().time().epochMillis() / 1000);
  std::tm local{};
  localtime_r(&now, &local);
  savePath = ScreenshotFolder(World::Get().application(), savePath);
  if (savePath.empty()) {
    Debug::LogError("UIDrawLinePanel: no screenshot folder on this platform; nothing is saved");
    return;
  }
  std::error_code ec;
  fs::create_directories(savePath, ec);
  // The UI root stays active while panels come and go, so the UI is always scaled back.
  Component* runner = UIMgr::Instance() ? static_cast<Component*>(UIMgr::Instance()) : this;
  runner->StartRoutine(ScreenShoot(savePath, ScreenshotName(local)));
}

void UIDrawLinePanel::SetUIScale(float scale) {
  UIMgr* ui = UIMgr::Instance();
  if (Transform* canvas = ui ? ui->transform().Find("Canvas/UI") : nullptr) canvas->SetLocalScale(Vec3(scale));
}

// Both strings are taken by value, so they live in the routine across its waits even if savePath
// changes.
Routine UIDrawLinePanel::ScreenShoot(std::string folder, std::string name) {
  SetUIScale(0);
  // The capture must wait until a frame has been drawn with the UI at scale 0, or the buttons
  // would be in the picture.
  co_await WaitEndOfFrame{};
  std::shared_ptr<Texture> picture = ScreenCapture::CaptureScreenshotAsTexture();
  co_await WaitNextFrame{};
  // The name is made free only now: another screenshot of the same second may have been
  // written meanwhile.
  const std::string filePath = FreePath(folder, name);
  std::string error;
  const bool saved = picture && SavePNG(*picture, filePath, &error);
  // Stands before the failure check so that the UI comes back whether or not the file was written.
  SetUIScale(1);
  if (!saved) {
    Debug::LogError("UIDrawLinePanel: screenshot not saved to " + filePath + (picture ? ": " + error : ": nothing drawn"));
    co_return;
  }
  if (RawImage* shown = pic.Get()) shown->texture = picture;
  path_Save = filePath;
  if (World::Get().application().platform() == RuntimePlatform::Android) {
    HostOf(World::Get()).CallJava(kGalleryClass, kGalleryMethod, {filePath, kSavedMessage});
  }
  if (Animator* animator = m_animator.Get()) animator->Play("ShowPic");
}

}  // namespace pel
