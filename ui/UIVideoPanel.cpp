/*
 * Lets one button toggle a video and another close the panel. Awake finds the panel's own button,
 * Start adds both listeners and keeps their ids, and OnDestroy uses those ids to remove them.
 */
#include "ui/UIVideoPanel.h"

#include "engine/core/GameObject.h"

namespace pel {

void UIVideoPanel::Awake() { m_btnVideo = GetComponent<Button>(); }

void UIVideoPanel::Start() {
  Ref<UIVideoPanel> self(this);
  if (Button* exit = btnExit.Get()) {
    exitListener_ = exit->onClick.AddListener([self] {
      if (self) self->OnBtnExitClick();
    });
  }
  if (Button* video = m_btnVideo.Get()) {
    videoListener_ = video->onClick.AddListener([self] {
      if (self) self->OnBtnVideoClick();
    });
  }
}

void UIVideoPanel::OnDestroy() {
  if (Button* exit = btnExit.Get()) exit->onClick.RemoveListener(exitListener_);
  if (Button* video = m_btnVideo.Get()) video->onClick.RemoveListener(videoListener_);
}

void UIVideoPanel::OnBtnVideoClick() {
  VideoPlayer* player = m_videoPlayer.Get();
  // m_isPlaying holds the old state until the last line, so just one of the two branches runs and
  // the icon gets the opposite of the new state. The icon and flag flip even without a player.
  if (player && m_isPlaying) player->Stop();
  if (player && !m_isPlaying) player->Play();
  if (GameObject* stopIcon = m_stopImg.Get()) stopIcon->SetActive(m_isPlaying);
  m_isPlaying = !m_isPlaying;
}

void UIVideoPanel::SetVideoURL(const std::string& value) {
  VideoPlayer* player = m_videoPlayer.Get();
  if (!player) return;
  player->url = value;
  player->Play();
}

void UIVideoPanel::OnBtnExitClick() { gameObject()->SetActive(false); }

}  // namespace pel
