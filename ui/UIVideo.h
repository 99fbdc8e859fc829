#pragma once
// A video view with show and hide animations: 0.3 s after each, playback flips (so showing
// starts it and hiding stops it, as long as the two alternate). The picture takes the video's
// size once it is prepared, with the back button 77 units under it.
#include <string>

#include "engine/anim/Animator.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace pel {

class UIVideo : public Behaviour<UIVideo> {
 public:
  static constexpr double kAnimationSeconds = 0.3;

  /// The picture, child "BG"; it shows the video.
  Ref<RawImage> m_advertiseRawImage;
  /// The first button among the children (unless set); a tap hides the view.
  Ref<Button> m_btnBack;
  /// On the picture's object (attached when missing).
  Ref<VideoPlayer> m_videoPlayer;
  /// A scene setting; SetVideo changes the video only when it is not empty.
  std::string m_videoUrl;
  bool isMove = false;
  Ref<Animator> m_animator;

  /// Takes the animation player, the picture with its video player, and the back button.
  void Awake() override;
  /// Takes the animation player.
  void Init();
  /// Plays `url` (only when m_videoUrl is set), then shows the view in any case.
  void SetVideo(const std::string& url);
  /// Plays "Show"; ignored while moving.
  void Show();
  /// Plays "Hide"; ignored while moving.
  void Hide();

 private:
  void Animate(const char* state);
  void FitToVideo(VideoPlayer& player);
};

}  // namespace pel
