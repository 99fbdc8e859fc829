#pragma once
// Follows the floor's media props as a person walking past them would see them: boards, guide
// figures, screens, effect objects and store titles lighting up and going dark, videos and
// GIFs starting and stopping.
#include <map>
#include <set>
#include <string>

#include "engine/json/JsonValue.h"

namespace pel {
class GifPlayer;
class VideoPlayer;
}  // namespace pel

namespace pel::desktop {

class RefusedRecord;
class Timeline;

/// What one media prop shows.
struct MediaState {
  bool awake = false;
  bool playing = false;
};

class MediaWatcher {
 public:
  /// A video that does not open or a GIF that does not load goes into `refused`.
  MediaWatcher(Timeline& timeline, RefusedRecord& refused) : timeline_(timeline), refused_(refused) {}

  /// Looks at the media props once a frame has run and notes every change in the timeline.
  void AfterFrame();

 private:
  /// Listens for the video player's failures from now on, once per player.
  void WatchVideo(const std::string& name, VideoPlayer* player);
  void NoteGif(const std::string& name, const GifPlayer& gif);

  Timeline& timeline_;
  RefusedRecord& refused_;
  std::map<std::string, MediaState> seen_;
  std::set<const VideoPlayer*> watched_;
};

/// The media props by name, each under "awake" when its visible part is on and under "playing"
/// when its video shows moving pictures or its GIF plays.
JsonValue MediaReport();

}  // namespace pel::desktop
