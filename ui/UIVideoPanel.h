#pragma once
// A video player panel: its own button plays and stops the video (a stop icon shows while
// stopped), the exit button closes the panel.
#include <string>

#include "engine/media/VideoPlayer.h"
#include "engine/ui/Button.h"

namespace pel {

class UIVideoPanel : public Behaviour<UIVideoPanel> {
 public:
  Ref<Button> btnExit;
  Ref<VideoPlayer> m_videoPlayer;
  /// The stop icon.
  Ref<GameObject> m_stopImg;
  /// The panel's own button.
  Ref<Button> m_btnVideo;
  bool m_isPlaying = false;

  /// Takes the panel's own button.
  void Awake() override;
  /// Wires the exit button and the panel's own button.
  void Start() override;
  /// Removes the two listeners.
  void OnDestroy() override;

  /// Stops the video and shows the stop icon when playing, else plays it and hides the icon.
  void OnBtnVideoClick();
  /// Plays the video at `value`, leaving m_isPlaying as it is.
  void SetVideoURL(const std::string& value);
  /// Deactivates the panel.
  void OnBtnExitClick();

 private:
  int exitListener_ = 0;
  int videoListener_ = 0;
};

}  // namespace pel
