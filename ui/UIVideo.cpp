/*
 * Shows a video on a picture and opens and closes the view with animations. Awake connects the
 * player's texture to the picture and subscribes FitToVideo, which sizes the view once the video
 * is prepared. Show and Hide share Animate, where isMove blocks overlapping requests and a delayed
 * step flips playback.
 */
#include "ui/UIVideo.h"

#include "engine/core/Debug.h"
#include "engine/core/GameObject.h"
#include "ui/UIChildren.h"
#include "ui/UIMgr.h"

namespace pel {
namespace {

constexpr float kBackButtonGap = 77;

}  // namespace

void UIVideo::Awake() {
  m_animator = GetComponent<Animator>();
  // A picture already set is kept; the search by name is only a fallback.
  if (!m_advertiseRawImage) m_advertiseRawImage = FindInDescendants<RawImage>(transform(), "BG");
  Ref<UIVideo> self(this);
  if (RawImage* picture = m_advertiseRawImage.Get()) {
    m_videoPlayer = GetOrAddComponent<VideoPlayer>(*picture->gameObject());
    picture->texture = m_videoPlayer->texture();
    m_videoPlayer->prepareCompleted.Add([self](VideoPlayer& player) {
      if (self) self->FitToVideo(player);
    });
  }
  if (!m_btnBack) m_btnBack = gameObject()->GetComponentInChildren<Button>(true);
  if (Button* back = m_btnBack.Get()) {
    back->onClick.AddListener([self] {
      if (self) self->Hide();
    });
  }
  if (!m_videoPlayer || !m_btnBack) Debug::LogError("UIVideo: the picture or the back button is missing");
}

void UIVideo::Init() { m_animator = GetComponent<Animator>(); }

void UIVideo::SetVideo(const std::string& url) {
  // The test is on m_videoUrl, not on the argument, and m_videoUrl itself is not updated.
  if (VideoPlayer* player = m_videoPlayer.Get(); player && !m_videoUrl.empty()) player->url = url;
  Show();
}

void UIVideo::Show() { Animate("Show"); }

void UIVideo::Hide() { Animate("Hide"); }

void UIVideo::Animate(const char* state) {
  if (isMove) return;
  isMove = true;
  if (Animator* animator = m_animator.Get()) animator->Play(state);
  Ref<UIVideo> self(this);
  UIMgr::RunLater(*this, kAnimationSeconds, [self] {
    if (!self) return;
    self->isMove = false;
    VideoPlayer* player = self->m_videoPlayer.Get();
    if (!player) return;
    // Decided by what the player is doing when the delay ends, not by which animation ran.
    if (player->isPlaying()) {
      player->Stop();
    } else {
      player->Play();
    }
  });
}

void UIVideo::FitToVideo(VideoPlayer& player) {
  RawImage* picture = m_advertiseRawImage.Get();
  RectTransform* rect = picture ? picture->rectTransform() : nullptr;
  if (!rect) return;
  rect->sizeDelta = {static_cast<float>(player.width()), static_cast<float>(player.height())};
  const float height = picture->texture ? static_cast<float>(picture->texture->height) : 0;
  RectTransform* back = m_btnBack ? m_btnBack->gameObject()->GetComponent<RectTransform>() : nullptr;
  // Half the texture height down from the centre, then the gap: a height of 1080 gives -540 - 77 =
  // -617. Without a texture the height is 0 and the result -77.
  if (back) back->anchoredPosition = {0, -height / 2 - kBackButtonGap};
}

}  // namespace pel
