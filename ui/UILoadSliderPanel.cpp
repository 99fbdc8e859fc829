/*
 * Runs the loading screen from the start of the video to the first tips. Show plays the video and
 * starts a routine that reveals the bar and sets its target. Update then moves the bar by elapsed
 * time rather than by frame count, and a full bar makes FinishLoading mark the UI ready, open the
 * tips and hide the panel.
 */
#include "ui/UILoadSliderPanel.h"

#include <algorithm>

#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/ui/RawImage.h"
#include "ui/UIChildren.h"
#include "ui/UIFirstEnterTips.h"
#include "ui/UIMgr.h"
#include "ui/UIScanTips.h"
#include "ui/UISignalTips.h"
#include "ui/UITipsMgr.h"

namespace pel {
namespace {

constexpr double kSliderDelaySeconds = 6;
constexpr float kSliderSecondsToFull = 3;
constexpr float kHalf = 0.5f;

float Now() { return static_cast<float>(World::Get().time().time()); }

}  // namespace

void UILoadSliderPanel::Init() {
  UIPanelBase::Init();
  Transform* video = transform().GetChild(0);
  Transform* bar = transform().GetChild(1);
  if (video) {
    m_VideoObj = GetOrAddComponent<VideoPlayer>(*video->gameObject());
    if (auto* surface = video->gameObject()->GetComponent<RawImage>()) surface->texture = m_VideoObj->texture();
  }
  m_Slider = bar ? bar->gameObject()->GetComponent<Slider>() : nullptr;
  if (!m_VideoObj || !m_Slider) Debug::LogError("UILoadSliderPanel: the video or the progress bar is missing");
}

// The base show is not called, so m_visible is left as it is and no "Show" animation plays.
void UILoadSliderPanel::Show(float /*waitTime*/, std::function<void()> /*action*/) {
  gameObject()->SetActive(true);
  Debug::LogError("视频播放");
  if (VideoPlayer* video = m_VideoObj.Get()) {
    video->url = World::Get().application().streamingAssetsPath() + "/Video/loadvideo.mp4";
    video->Play();
  }
  StartRoutine(ShowLoadSlider());
}

Routine UILoadSliderPanel::ShowLoadSlider() {
  co_await WaitSeconds{kSliderDelaySeconds};
  if (Slider* bar = m_Slider.Get()) bar->gameObject()->SetActive(true);
  SetSliderLoadValue(kHalf);
}

void UILoadSliderPanel::Hide(float /*waitTime*/, std::function<void()> /*action*/) { gameObject()->SetActive(false); }

void UILoadSliderPanel::OnDisable() {
  if (VideoPlayer* video = m_VideoObj.Get()) video->Stop();
}

// If the target is already 1 when the delayed routine asks for one half, it stays 1; only the
// start time and start value are taken afresh.
void UILoadSliderPanel::SetSliderLoadValue(float value) {
  m_sliderLoadValue = std::max(m_sliderLoadValue, value);
  m_sliderLoad = true;
  m_sliderLoadTime = Now();
  Slider* bar = m_Slider.Get();
  tempSliderValue = bar ? bar->value() : 0;
}

void UILoadSliderPanel::Update() {
  Slider* bar = m_Slider.Get();
  if (!m_sliderLoad || !bar || !bar->gameObject()->activeInHierarchy()) return;
  if (bar->value() > m_sliderLoadValue) return;
  const float run = (Now() - m_sliderLoadTime) / kSliderSecondsToFull;
  // With the target at one half the bar follows run alone and stops just past 0.5, after about 1.5
  // s. With the target at 1 and a saved value of 0.5, it stands at 1/3 + 0.5, about 0.83, after
  // one second and is full after 1.5 s.
  bar->SetValue(m_sliderLoadValue >= 1 ? run + std::min(tempSliderValue, kHalf) : run);
  if (bar->value() >= 1) FinishLoading();
}

void UILoadSliderPanel::FinishLoading() {
  if (UIMgr* root = UIMgr::Instance()) root->gameIsInit = true;
  m_sliderLoad = false;
  if (UITipsMgr* tips = UIMgr::Tips()) {
    if (UIScanTips* scan = tips->m_UIScanTips.Get()) scan->Show(kScanText, {});
    if (UIFirstEnterTips* firstEnter = tips->m_UIFirstEnterTips.Get()) firstEnter->Show({}, {});
    if (UISignalTips* signal = tips->m_UISignalTips.Get()) signal->Show({}, {});
  }
  Hide(0, {});
}

}  // namespace pel
