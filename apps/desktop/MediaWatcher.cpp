/*
 * Walks the placed media props under the map's roots and reduces each to an awake and a playing
 * flag. The per-frame watcher compares those flags with the ones it kept for the same name and
 * writes the differences to the timeline, while failures of videos and GIFs go to the refused
 * record. The report takes the same walk afresh and uses nothing the watcher remembers.
 */
#include "apps/desktop/MediaWatcher.h"

#include <functional>

#include "apps/desktop/RefusedRecord.h"
#include "apps/desktop/Timeline.h"
#include "core/GlobalDataTools.h"
#include "engine/media/GifPlayer.h"
#include "props/GifController.h"
#include "props/VideoController.h"

namespace pel::desktop {
namespace {

constexpr const char* kMediaRoots[] = {"AdvertiseRoot", "VideosRoot", "GifRoot", "FxShaderRoot", "StoreTitleRoot"};

/// Calls `visit` with the name, state and visible part of every placed media prop (a screen
/// counts once its root is on).
void ForEachMediaProp(const std::function<void(const std::string&, const MediaState&, GameObject&)>& visit) {
  GameObject* map = GlobalDataTools::Instance().modleMapMgr.Get();
  for (const char* rootName : kMediaRoots) {
    Transform* root = map ? map->transform().Find(rootName) : nullptr;
    for (int i = 0; root && i < root->childCount(); ++i) {
      Transform* prop = root->GetChild(i);
      Transform* first = prop->GetChild(0);
      if (!prop->gameObject()->activeSelf() || !first) continue;
      GameObject* body = first->gameObject();
      MediaState state;
      state.awake = body->activeInHierarchy();
      // Playing is tied to awake, so a video that was started but sits under an inactive parent
      // counts as stopped.
      if (auto* video = body->GetComponent<VideoController>()) state.playing = state.awake && video->isStarted;
      if (auto* gif = body->GetComponent<GifController>(); gif && gif->player) {
        state.playing = state.awake && gif->player->state() == GifPlayer::State::Playing;
      }
      visit(prop->gameObject()->name(), state, *body);
    }
  }
}

}  // namespace

void MediaWatcher::AfterFrame() {
  ForEachMediaProp([this](const std::string& name, const MediaState& now, GameObject& body) {
    if (auto* video = body.GetComponent<VideoController>()) WatchVideo(name, video->videoPlayer.Get());
    if (auto* gif = body.GetComponent<GifController>(); gif && gif->player) NoteGif(name, *gif->player);
    // A name seen for the first time starts as dark and stopped, so a prop that is already lit
    // gets a "lights up" line and a dark one gets none.
    MediaState& was = seen_[name];
    if (now.awake != was.awake) timeline_.Add(name + (now.awake ? " lights up" : " goes dark"));
    if (now.playing != was.playing) timeline_.Add(name + (now.playing ? " plays" : " stops"));
    was = now;
  });
}

void MediaWatcher::WatchVideo(const std::string& name, VideoPlayer* player) {
  // The insert fails for a player already in the set, which keeps a call in every frame from
  // adding a second handler.
  if (!player || !watched_.insert(player).second) return;
  player->errorReceived.Add([this, name](VideoPlayer& failed, const std::string& error) {
    refused_.Add("play", name, failed.url, error);
  });
}

void MediaWatcher::NoteGif(const std::string& name, const GifPlayer& gif) {
  if (gif.state() != GifPlayer::State::Error) return;
  refused_.Add("play", name, gif.fileName, gif.error());
}

JsonValue MediaReport() {
  JsonValue awake = JsonValue::MakeArray();
  JsonValue playing = JsonValue::MakeArray();
  ForEachMediaProp([&](const std::string& name, const MediaState& state, GameObject&) {
    if (state.awake) awake.Push(name);
    if (state.playing) playing.Push(name);
  });
  JsonValue media = JsonValue::MakeObject();
  media.Set("awake", std::move(awake));
  media.Set("playing", std::move(playing));
  return media;
}

}  // namespace pel::desktop
