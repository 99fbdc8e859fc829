/*
 * Turns a JSON component entry into a component on a game object, through a map from type name to
 * reader function. A built-in reader parses the entry into a small settings record, whose member
 * initialisers are the defaults, then checks the record and copies it into the component.
 * AddComponentFromSettings picks the reader by the entry's "type", and a name not in the map is
 * kept as an AuthoredComponent holding the raw entry. The map is shared by the whole program, so a
 * type must be registered before the content naming it loads, or its settings are stored and not
 * applied.
 */
#include "engine/assets/ComponentTypes.h"

#include <map>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/json/JsonRecord.h"
#include "engine/media/AudioSource.h"
#include "engine/media/GifPlayer.h"
#include "engine/media/VideoPlayer.h"
#include "engine/physics/Collider.h"
#include "engine/ui/RectTransform.h"

namespace pel {
namespace {

// The end action stays text here; AddAnimator turns it into a ClipEndAction and can name the state
// when the word is unknown.
struct AnimatorStateSettings {
  std::string name;
  float length = 0;
  bool loop = false;
  /// "none" or "deactivate".
  std::string endAction = "none";
  std::string next;
  PEL_RECORD(AnimatorStateSettings, name, length, loop, endAction, next)
};
struct AnimatorTransitionSettings {
  std::string from, trigger, to;
  PEL_RECORD(AnimatorTransitionSettings, from, trigger, to)
};
struct AnimatorSettings {
  std::vector<AnimatorStateSettings> states;
  std::vector<AnimatorTransitionSettings> transitions;
  std::string defaultState;
  float speed = 1;
  PEL_RECORD(AnimatorSettings, states, transitions, defaultState, speed)
};
struct BodySettings {
  bool isKinematic = true;
  PEL_RECORD(BodySettings, isKinematic)
};
struct GifSettings {
  std::string fileName;
  bool loop = true;
  PEL_RECORD(GifSettings, fileName, loop)
};
struct VideoSettings {
  std::string url;
  bool isLooping = false;
  bool playOnAwake = false;
  PEL_RECORD(VideoSettings, url, isLooping, playOnAwake)
};
struct AudioSettings {
  bool loop = false;
  bool playOnAwake = false;
  float volume = 1;
  PEL_RECORD(AudioSettings, loop, playOnAwake, volume)
};
struct RectSettings {
  // A list from content can have another length than this default, so the RectTransform reader
  // checks for exactly two numbers before it indexes.
  std::vector<float> sizeDelta{100, 100};
  PEL_RECORD(RectSettings, sizeDelta)
};
struct BoxSettings {
  std::vector<float> center{0, 0, 0};
  std::vector<float> size{1, 1, 1};
  bool isTrigger = false;
  PEL_RECORD(BoxSettings, center, size, isTrigger)
};
struct SphereSettings {
  std::vector<float> center{0, 0, 0};
  float radius = 0.5f;
  bool isTrigger = false;
  PEL_RECORD(SphereSettings, center, radius, isTrigger)
};

/// Reads `settings` as the record R and hands it to `apply`; one reader per component type.
template <class R, class Apply>
ComponentReader Reader(Apply apply) {
  // Captures `apply` by value because the returned function is stored in the registry and runs
  // long after Reader has returned.
  return [apply](GameObject& object, const JsonValue& settings, std::string& error) {
    R record{};
    // An empty string from FromValue means success. Any other text is appended to the record's
    // name, so the message says which kind of settings was wrong, and `apply` never sees a
    // half-read record.
    std::string why = json_detail::FromValue(settings, record);
    if (!why.empty()) {
      error = std::string(R::kRecordName) + why;
      return false;
    }
    return apply(object, record, error);
  };
}

/// Content points are in glTF's right-handed coordinates, mirrored in x like the models.
bool MirroredPoint(const std::vector<float>& v, Vec3& out, std::string& error) {
  // The length is checked before any indexing, and `out` is left untouched on failure.
  if (v.size() != 3) {
    error = "a point needs three numbers";
    return false;
  }
  // Only x changes sign: content point (2, 1, 0) becomes (-2, 1, 0).
  out = Vec3(-v[0], v[1], v[2]);
  return true;
}

bool AddAnimator(GameObject& object, const AnimatorSettings& s, std::string& error) {
  std::vector<AnimatorState> states;
  // All states are checked and converted before the component is added, so an unknown end action
  // leaves the object without an Animator.
  for (const auto& st : s.states) {
    if (st.endAction != "none" && st.endAction != "deactivate") {
      error = "Animator state " + st.name + ": unknown endAction \"" + st.endAction + "\"";
      return false;
    }
    auto end = st.endAction == "deactivate" ? ClipEndAction::DeactivateObject : ClipEndAction::None;
    states.push_back(AnimatorState{st.name, st.length, st.loop, end, st.next});
  }
  auto* animator = object.AddComponent<Animator>();
  animator->states = std::move(states);
  for (const auto& t : s.transitions) animator->transitions.push_back(AnimatorTransition{t.from, t.trigger, t.to});
  animator->defaultState = s.defaultState;
  animator->speed = s.speed;
  return true;
}

// The map is built on the first call, whoever makes it, so code that registers a type during
// static initialisation already finds the built-in entries in place.
std::map<std::string, ComponentReader>& Registry() {
  static std::map<std::string, ComponentReader> registry = {
      {"Animator", Reader<AnimatorSettings>(AddAnimator)},
      {"Rigidbody", Reader<BodySettings>([](GameObject& o, const BodySettings& s, std::string&) {
         o.AddComponent<Rigidbody>()->isKinematic = s.isKinematic;
         return true;
       })},
      {"GifPlayer", Reader<GifSettings>([](GameObject& o, const GifSettings& s, std::string&) {
         auto* gif = o.AddComponent<GifPlayer>();
         gif->fileName = s.fileName;
         gif->loop = s.loop;
         return true;
       })},
      {"VideoPlayer", Reader<VideoSettings>([](GameObject& o, const VideoSettings& s, std::string&) {
         auto* video = o.AddComponent<VideoPlayer>();
         video->url = s.url;
         video->isLooping = s.isLooping;
         video->playOnAwake = s.playOnAwake;
         return true;
       })},
      {"RectTransform", Reader<RectSettings>([](GameObject& o, const RectSettings& s, std::string& error) {
         if (s.sizeDelta.size() != 2) {
           error = "RectTransform sizeDelta needs two numbers";
           return false;
         }
         // An object may already have a RectTransform, which is then resized instead of getting a
         // second one.
         auto* rect = o.GetComponent<RectTransform>();
         if (!rect) rect = o.AddComponent<RectTransform>();
         rect->sizeDelta = {s.sizeDelta[0], s.sizeDelta[1]};
         return true;
       })},
      {"AudioSource", Reader<AudioSettings>([](GameObject& o, const AudioSettings& s, std::string&) {
         auto* audio = o.AddComponent<AudioSource>();
         audio->loop = s.loop;
         audio->playOnAwake = s.playOnAwake;
         audio->volume = s.volume;
         return true;
       })},
      {"BoxCollider", Reader<BoxSettings>([](GameObject& o, const BoxSettings& s, std::string& error) {
         Vec3 center;
         // Center and size are both checked before AddComponent, so a refused entry adds nothing.
         if (!MirroredPoint(s.center, center, error) || s.size.size() != 3) {
           // MirroredPoint has already written its message when the center was wrong; this one is
           // for the size and must not overwrite it. It relies on the caller passing in an empty
           // `error`.
           if (error.empty()) error = "BoxCollider size needs three numbers";
           return false;
         }
         auto* box = o.AddComponent<BoxCollider>();
         box->center = center;
         // A size is an extent without direction, so it is made positive instead of mirrored: (-1,
         // 2, 1) gives (1, 2, 1).
         box->size = glm::abs(Vec3(s.size[0], s.size[1], s.size[2]));
         box->isTrigger = s.isTrigger;
         return true;
       })},
      {"SphereCollider", Reader<SphereSettings>([](GameObject& o, const SphereSettings& s, std::string& error) {
         Vec3 center;
         if (!MirroredPoint(s.center, center, error)) return false;
         auto* sphere = o.AddComponent<SphereCollider>();
         sphere->center = center;
         sphere->radius = s.radius;
         sphere->isTrigger = s.isTrigger;
         return true;
       })},
  };
  return registry;
}

}  // namespace

// Registry() fills in the built-in readers before this assignment runs, so a module can replace
// one of them too. Components already added are not touched.
void RegisterComponentType(const std::string& type, ComponentReader reader) { Registry()[type] = std::move(reader); }

// Tells only whether a reader exists; a type met so far only as an AuthoredComponent gives false.
bool IsComponentTypeRegistered(const std::string& type) { return Registry().count(type) > 0; }

std::vector<std::string> RegisteredComponentTypes() {
  std::vector<std::string> out;
  // A std::map iterates in key order, which is what makes the result sorted; an unordered
  // container would break that promise.
  for (const auto& entry : Registry()) out.push_back(entry.first);
  return out;
}

bool AddComponentFromSettings(GameObject& object, const JsonValue& settings, std::string& error) {
  const JsonValue* type = settings.Find("type");
  // An empty type name is refused like a missing one, so it can't end up as an AuthoredComponent
  // that nothing could look up by name.
  if (!type || type->asString().empty()) {
    error = "a component entry needs a \"type\"";
    return false;
  }
  auto it = Registry().find(type->asString());
  if (it == Registry().end()) {
    // An unknown type counts as success, so a misspelt name raises no error here and shows up only
    // as an AuthoredComponent on the object.
    auto* authored = object.AddComponent<AuthoredComponent>();
    authored->type = type->asString();
    authored->settings = settings;
    return true;
  }
  return it->second(object, settings, error);
}

}  // namespace pel
