#pragma once
// Follows the floor's media props as a person walking past them would see them: boards, guide
// figures, screens, effect objects and store titles lighting up and going dark, videos and
// GIFs starting and stopping.
#include <map>
#include <string>

#include "engine/json/JsonValue.h"

namespace pel::desktop {

class Timeline;

/// What one media prop shows.
struct MediaState {
  bool awake = false;
  bool playing = false;
};

class MediaWatcher {
 public:
  explicit MediaWatcher(Timeline& timeline) : timeline_(timeline) {}

  /// Looks at the media props once a frame has run and notes every change in the timeline.
  void AfterFrame();

 private:
  Timeline& timeline_;
  std::map<std::string, MediaState> seen_;
};

/// The media props by name, each under "awake" when its visible part is on and under "playing"
/// when its video shows moving pictures or its GIF plays.
JsonValue MediaReport();

}  // namespace pel::desktop
