/*
 * Turns a JSON list of steps into objects that act as a user of the module: walking, aiming the
 * phone, touching the screen and pressing keys. ParseStep looks up a step's first member in the
 * table from Kinds, whose reader checks the value and builds the step; the same table gives the
 * help text. A step does its work in Advance, a little at a time, and returns Running until it is
 * Done or Failed, so it keeps its progress in its own fields and serves for one run only. Steps
 * share nothing but the ScenarioContext, through which they reach the world, the simulated user
 * and the positioning switch.
 */
#include "apps/desktop/ScenarioSteps.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include "apps/desktop/NavigationSteps.h"
#include "apps/desktop/PlayStep.h"
#include "apps/desktop/PanelSteps.h"
#include "apps/desktop/SceneObjects.h"
#include "apps/desktop/SimulatedUser.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIMgr.h"

namespace pel::desktop {
namespace {

// Metres on the floor, height left out, between the user and the object when the walk ends.
constexpr float kReachMetres = 1;
constexpr float kBoothReachMetres = 2;
constexpr double kStuckSeconds = 5;

// Up to six significant digits without trailing zeros, so 2.0 reads "2" and 1.25 reads "1.25" in
// descriptions and errors.
std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

double Now(const ScenarioContext& c) { return c.world.time().time(); }
float FrameSeconds(const ScenarioContext& c) { return c.world.time().deltaTime(); }

/// Where a finger would aim: the middle of the object's first live volume, else its position.
Vec3 AimPoint(const GameObject& object) {
  for (Collider* collider : object.GetComponentsInChildren<Collider>()) {
    // Triggers are passed over, since they mark zones and not the solid shape a finger would aim
    // at.
    if (!collider->isTrigger) return collider->worldShape().center;
  }
  return object.transform().position();
}

// Distance on the floor, ignoring height: (3, 9, 4) is 5 m from the origin.
float Flat(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

/// Pointer down in one frame, up in the next, at a screen point.
class Touch {
 public:
  /// Done once the finger is lifted.
  bool Press(World& world, Vec2 at) {
    // The first call sends the touch down and the second lifts it. The third sends nothing and
    // returns true, so the step ends one call after the lift. phase_ is not reset, so one Touch
    // makes one press.
    if (phase_ == 0) world.input().TouchDown(0, at);
    if (phase_ == 1) world.input().TouchUp(0, at);
    return ++phase_ > 2;
  }

 private:
  int phase_ = 0;
};

class WaitStep : public ScenarioStep {
 public:
  explicit WaitStep(double seconds) : seconds_(seconds) {}
  std::string Describe() const override { return "wait " + Number(seconds_) + " s"; }
  StepState Advance(ScenarioContext& c, std::string&) override {
    // The wait counts from the first Advance, not from when the scenario was read; -1 marks a wait
    // that has not begun. With 0 seconds the step is Done on that first call.
    if (start_ < 0) start_ = Now(c);
    return Now(c) >= start_ + seconds_ ? StepState::Done : StepState::Running;
  }

 private:
  double seconds_;
  double start_ = -1;
};

/// Walking somewhere; fails when the user makes no headway for a while.
class WalkStep : public ScenarioStep {
 protected:
  // Asks for the route once, on the first call, and afterwards only watches the user's progress. A
  // subclass has to pass the same goal each time, as later values are not used.
  StepState Walk(ScenarioContext& c, Vec3 goal, float stopWithin, std::string& error) {
    if (!started_) {
      started_ = true;
      if (!c.user.WalkTo(goal, stopWithin, error)) return StepState::Failed;
      lastMove_ = Now(c);
      last_ = c.user.position();
    }
    // Tested before the headway check, so a user who has arrived and stands still counts as done,
    // not as stuck.
    if (!c.user.walking()) return StepState::Done;
    // last_ moves only once 5 cm have been covered, so slow steps add up: at 2 cm a call, the
    // third call is 6 cm away and restarts the clock. Jitter within 5 cm does not count as
    // headway.
    if (Flat(c.user.position(), last_) > 0.05f) {
      last_ = c.user.position();
      lastMove_ = Now(c);
    } else if (Now(c) > lastMove_ + kStuckSeconds) {
      error = "the user got stuck on the way";
      return StepState::Failed;
    }
    return StepState::Running;
  }

 private:
  bool started_ = false;
  double lastMove_ = 0;
  Vec3 last_{0, 0, 0};
};

class WalkToStep : public WalkStep {
 public:
  explicit WalkToStep(Vec2 point) : point_(point) {}
  std::string Describe() const override {
    return "walk to (" + Number(point_.x) + ", " + Number(point_.y) + ")";
  }
  StepState Advance(ScenarioContext& c, std::string& error) override {
    // The point's y is the floor's z; the user goes all the way to it, as the stopping distance is
    // 0.
    return Walk(c, Vec3(point_.x, 0, point_.y), 0, error);
  }

 private:
  Vec2 point_;
};

class WalkToObjectStep : public WalkStep {
 public:
  /// Walks to within `reach` metres of the object.
  explicit WalkToObjectStep(std::string name, float reach = kReachMetres) : name_(std::move(name)), reach_(reach) {}
  std::string Describe() const override { return "walk to " + name_; }
  StepState Advance(ScenarioContext& c, std::string& error) override {
    // The goal is taken once, when the object is first found, so an object that moves afterwards
    // is not followed. Until then NamedWait decides whether the step goes on waiting or fails.
    if (!goal_) {
      const NamedObject named = FindNamed(c.world, name_);
      if (!named.object) return waiting_.Wait(c, named, name_, error);
      goal_ = named.object->transform().position();
    }
    const Vec3 goal = *goal_;
    // The walk aims to stop a tenth inside the reach, 0.9 m for 1 m and 1.8 m for 2 m, which
    // leaves a margin for the distance check that follows.
    StepState state = Walk(c, Vec3(goal.x, 0, goal.z), reach_ * 0.9f, error);
    // Done from Walk only says that the user has stopped walking. The distance is measured here
    // because the route may end short of an object that stands off the walkable floor.
    if (state == StepState::Done && Flat(c.user.position(), goal) > reach_) {
      error = "\"" + name_ + "\" cannot be reached to within " + Number(reach_) + " m";
      return StepState::Failed;
    }
    return state;
  }

 private:
  std::string name_;
  float reach_;
  NamedWait waiting_;
  std::optional<Vec3> goal_;
};

// Goes through turning to the target, a few calls of settling, centring it on the screen and then
// the touch. The flags latch each stage, so a later Advance resumes where the last one stopped.
class TapStep : public ScenarioStep {
 public:
  explicit TapStep(std::string name) : name_(std::move(name)) {}
  std::string Describe() const override { return "tap " + name_; }
  StepState Advance(ScenarioContext& c, std::string& error) override {
    if (!aimed_) {
      const NamedObject named = FindNamed(c.world, name_);
      GameObject* object = TapTarget(named);
      // An object that is found but inactive is waited for just like one that is not there yet.
      if (!object || !object->activeInHierarchy()) return waiting_.Wait(c, named, name_, error);
      // Worked out anew on each call until the touch begins, so a target that moves is tracked
      // while the phone turns. After that at_ stays fixed, and finger down and finger up land on
      // the same point.
      const Vec3 aim = AimPoint(*object);
      // The phone is pointed at what is tapped, tilted down to a guide on the floor as well.
      if (!aiming_) heldPitch_ = c.user.pitch();
      aiming_ = true;
      if (!facing_ && !c.user.AimAt(aim, FrameSeconds(c))) return StepState::Running;
      // Once set, AimAt is not called again; from here on CentreOnScreen does the turning, and the
      // two do not pull against each other.
      facing_ = true;
      // A positioned camera follows the turn on the next frames.
      if (++settled_ < kSettleFrames) return StepState::Running;
      c.user.FollowWithCamera();
      Camera* camera = Camera::main();
      // Then, as a person does, the phone is turned until the screen shows it in the middle:
      // the positioning may put it off where it really stands.
      if (camera && centring_++ < kCentringFrames && !c.user.CentreOnScreen(aim, camera->transform(), FrameSeconds(c))) {
        // The next call counts this back up to kSettleFrames and passes the settling test at once,
        // so centring goes on with each call.
        settled_ = kSettleFrames - 1;
        return StepState::Running;
      }
      // With no camera the z of -1 makes the first test below succeed, so the step fails before
      // the camera pointer is used for its width and height.
      const Vec3 screen = camera ? camera->WorldToScreenPoint(aim) : Vec3(-1);
      if (screen.z <= 0 || screen.x < 0 || screen.y < 0 || screen.x > static_cast<float>(camera->pixelWidth()) ||
          screen.y > static_cast<float>(camera->pixelHeight())) {
        error = "\"" + name_ + "\" is not in the camera's view";
        return StepState::Failed;
      }
      at_ = Vec2(screen.x, screen.y);
      aimed_ = true;
    }
    if (!touch_.Press(c.world, at_)) return StepState::Running;
    // Puts back the tilt the phone had before this step first aimed, so a tap on something low
    // does not leave the phone pointing at the floor for the steps that follow.
    c.user.SetPitch(heldPitch_);
    return StepState::Done;
  }

 private:
  // The call that ends the turn counts as the first, so the step returns Running twice before it
  // reads the camera.
  static constexpr int kSettleFrames = 3;
  // Limits the centring so that a target which cannot be brought to the middle does not hold the
  // step for good. After that many tries it is enough that the point lies on the screen.
  static constexpr int kCentringFrames = 120;
  std::string name_;
  bool aimed_ = false;
  bool aiming_ = false;
  bool facing_ = false;
  int centring_ = 0;
  float heldPitch_ = 0;
  int settled_ = 0;
  Vec2 at_{0, 0};
  Touch touch_;
  NamedWait waiting_;
};

/// Touches the first shown of one or more UI elements (a result shows in one of two tips).
class TapUIStep : public ScenarioStep {
 public:
  explicit TapUIStep(std::vector<std::string> paths) : paths_(std::move(paths)) {}
  std::string Describe() const override { return "tap UI " + Joined(""); }
  // Looks for the element on the first call and fails at once when none is shown; unlike a tap on
  // an object, there is no waiting. A scenario that expects a panel to open needs a wait step
  // before this one.
  StepState Advance(ScenarioContext& c, std::string& error) override {
    if (!found_) {
      UIMgr* ui = UIMgr::Instance();
      for (const std::string& path : paths_) {
        Transform* element = ui ? ui->transform().Find("Canvas/UI/" + path) : nullptr;
        const auto* rect = element ? element->gameObject()->GetComponent<RectTransform>() : nullptr;
        // A path that is missing, has no RectTransform or is hidden passes the turn to the next
        // one, so the order of the list is the order of preference.
        if (!rect || !element->gameObject()->activeInHierarchy()) continue;
        at_ = rect->worldRect().center();
        found_ = true;
        break;
      }
      if (!found_) {
        error = "no UI element shown at " + Joined("\"");
        return StepState::Failed;
      }
    }
    return touch_.Press(c.world, at_) ? StepState::Done : StepState::Running;
  }

 private:
  std::string Joined(const std::string& quote) const {
    std::string text;
    // For the paths A and B with a double quote this gives "A" or "B", each in its quotes; with an
    // empty quote it gives A or B.
    for (const std::string& path : paths_) text += (text.empty() ? "" : " or ") + quote + path + quote;
    return text;
  }
  std::vector<std::string> paths_;
  bool found_ = false;
  Vec2 at_{0, 0};
  Touch touch_;
};

class KeyStep : public ScenarioStep {
 public:
  KeyStep(std::string name, Key key) : name_(std::move(name)), key_(key) {}
  std::string Describe() const override { return "key " + name_; }
  StepState Advance(ScenarioContext& c, std::string&) override {
    if (!pressed_) c.world.input().TapKey(key_);
    // The first call sends the key and returns Running, the second returns Done, which gives the
    // module a frame to handle the key before the next step begins.
    return std::exchange(pressed_, true) ? StepState::Done : StepState::Running;
  }

 private:
  std::string name_;
  Key key_;
  bool pressed_ = false;
};

/// Turning on the spot and tilting the phone, slowly, as when recording the floor.
class TurnStep : public ScenarioStep {
 public:
  // A quarter turn at this rate takes 1.5 s.
  static constexpr float kDegreesPerSecond = 60;
  TurnStep(float heading, float pitch) : heading_(heading), pitch_(pitch) {}
  std::string Describe() const override { return "turn to heading " + Number(heading_) + ", pitch " + Number(pitch_); }
  StepState Advance(ScenarioContext& c, std::string&) override {
    return c.user.TurnTo(heading_, pitch_, kDegreesPerSecond, FrameSeconds(c)) ? StepState::Done : StepState::Running;
  }

 private:
  float heading_;
  float pitch_;
};

class LocateStep : public ScenarioStep {
 public:
  explicit LocateStep(bool on) : on_(on) {}
  std::string Describe() const override { return on_ ? "location fixes on" : "location fixes off"; }
  StepState Advance(ScenarioContext& c, std::string&) override {
    // Only sets the switch in the context and ends at once; the setting stays until another such
    // step changes it.
    c.locating = on_;
    return StepState::Done;
  }

 private:
  bool on_;
};

// Names are matched exactly, case included, and `key` is left as it was when the name is unknown.
bool ParseKey(const std::string& name, Key& key) {
  static const std::pair<const char*, Key> named[] = {
      {"Escape", Key::Escape}, {"Space", Key::Space},         {"Return", Key::Return},
      {"Backspace", Key::Backspace}, {"Tab", Key::Tab},       {"UpArrow", Key::UpArrow},
      {"DownArrow", Key::DownArrow}, {"LeftArrow", Key::LeftArrow}, {"RightArrow", Key::RightArrow}};
  for (const auto& [text, value] : named) {
    if (name == text) {
      key = value;
      return true;
    }
  }
  if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z') {
    // Counts on from Key::A, so "C" is A + 2. This needs the enumerators A to Z to be consecutive
    // and in order.
    key = static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'A'));
    return true;
  }
  return false;
}

using Parser = std::function<std::unique_ptr<ScenarioStep>(const JsonValue& value, std::string& error)>;

/// For a step that takes a second member besides its own: reads the whole step object.
using WholeParser = std::function<std::unique_ptr<ScenarioStep>(const JsonValue& step, std::string& error)>;

// One row for each kind of step, used for both parsing and the help text. A row fills in either
// parse or parseWhole; when parseWhole is there it is the one called.
struct StepKind {
  const char* name;
  const char* form;
  const char* meaning;
  Parser parse;
  /// The second member the step may take, and its reader; none for one-member steps.
  const char* option = nullptr;
  WholeParser parseWhole = {};
};

std::unique_ptr<ScenarioStep> ParsePlay(const JsonValue& step, std::string& error) {
  // ParseStep has already turned away an empty object and matched the first member's name, so this
  // is the value of "play".
  const JsonValue& name = step.members()[0].second;
  const JsonValue* bot = step.Find("bot");
  if (name.kind() != JsonValue::Kind::String) {
    error = "needs a game name";
    return nullptr;
  }
  if (bot && (bot->kind() != JsonValue::Kind::String || (bot->asString() != "win" && bot->asString() != "lose"))) {
    error = "\"bot\" is \"win\" or \"lose\"";
    return nullptr;
  }
  // Without "bot" the scripted player wins.
  const bool win = !bot || bot->asString() == "win";
  // A booth is tapped from a step away, so the phone held out in front stays outside it.
  auto walk = [](std::string s) -> std::unique_ptr<ScenarioStep> {
    return std::make_unique<WalkToObjectStep>(std::move(s), kBoothReachMetres);
  };
  auto tap = [](std::string s) -> std::unique_ptr<ScenarioStep> { return std::make_unique<TapStep>(std::move(s)); };
  // The step classes are local to this file, so the play step is handed these makers to build its
  // own walking and tapping from.
  auto tapUI = [](std::string s) -> std::unique_ptr<ScenarioStep> {
    return std::make_unique<TapUIStep>(std::vector<std::string>{std::move(s)});
  };
  auto play = MakePlayStep(name.asString(), win, walk, tap, tapUI);
  // A null step means that the game's name was not recognised.
  if (!play) error = "needs \"红包雨游戏\", \"拼图游戏\" or \"飞刀游戏\"";
  return play;
}

std::unique_ptr<ScenarioStep> Navigate(const JsonValue& step, std::string& error) {
  const JsonValue& name = step.members()[0].second;
  bool graph = false;
  // Starts at 1 to pass over the name itself. ParseStep lets through two members at most, so this
  // runs once or not at all, and without "source" the graph is not used.
  for (size_t i = 1; i < step.members().size(); ++i) {
    const auto& [key, value] = step.members()[i];
    if (key != "source" || value.kind() != JsonValue::Kind::String || (value.asString() != "graph" && value.asString() != "mesh")) {
      error = "takes only \"source\": \"graph\" or \"mesh\" besides the name";
      return nullptr;
    }
    graph = value.asString() == "graph";
  }
  if (name.kind() != JsonValue::Kind::String || name.asString().empty()) {
    error = "needs a non-empty text";
    return nullptr;
  }
  return MakeNavigateStep(name.asString(), graph);
}

std::unique_ptr<ScenarioStep> ParseFollow(const JsonValue& step, std::string& error) {
  const JsonValue& on = step.members()[0].second;
  const JsonValue* pitch = step.Find("pitch");
  // False is refused rather than read as a step that does nothing.
  if (on.kind() != JsonValue::Kind::Bool || !on.asBool()) {
    error = "needs true";
    return nullptr;
  }
  const double limit = SimulatedUser::kPitchLimit;
  // Written as "not within the limit" so that a NaN, which fails each comparison, is refused as
  // well.
  if (pitch && (!pitch->isNumber() || !(std::abs(pitch->asDouble()) <= limit))) {
    error = "\"pitch\" is the phone's tilt down in degrees, from -" + Number(limit) + " to " + Number(limit);
    return nullptr;
  }
  return MakeFollowStep(pitch ? static_cast<float>(pitch->asDouble()) : kFollowPitch);
}

// The check shared by the steps whose value is just a name; `make` is called only with a non-empty
// text.
std::unique_ptr<ScenarioStep> Text(const JsonValue& v, std::string& error,
                                   const std::function<std::unique_ptr<ScenarioStep>(std::string)>& make) {
  if (v.kind() != JsonValue::Kind::String || v.asString().empty()) {
    error = "needs a non-empty text";
    return nullptr;
  }
  return make(v.asString());
}

// Built on the first call and kept, so the references handed out stay valid. A new kind of step
// needs only a new row here, and its place in the list is its place in the help text.
const std::vector<StepKind>& Kinds() {
  static const std::vector<StepKind> kinds = {
      {"wait", "{\"wait\": SECONDS}", "let the module run for that long",
       [](const JsonValue& v, std::string& error) -> std::unique_ptr<ScenarioStep> {
         if (!v.isNumber() || v.asDouble() < 0) {
           error = "needs a number of seconds, 0 or more";
           return nullptr;
         }
         return std::make_unique<WaitStep>(v.asDouble());
       }},
      {"walkTo", "{\"walkTo\": [X, Z]}", "walk there on the floor at 1.2 m/s",
       [](const JsonValue& v, std::string& error) -> std::unique_ptr<ScenarioStep> {
         if (v.kind() != JsonValue::Kind::Array || v.items().size() != 2 || !v.items()[0].isNumber() ||
             !v.items()[1].isNumber()) {
           error = "needs [x, z] in metres";
           return nullptr;
         }
         return std::make_unique<WalkToStep>(
             Vec2(static_cast<float>(v.items()[0].asDouble()), static_cast<float>(v.items()[1].asDouble())));
       }},
      {"turn", "{\"turn\": [HEADING, PITCH]}",
       "turn on the spot to that heading (degrees, 0 north, 90 east) and tilt the phone to that pitch (degrees, down positive) at 60 degrees/s",
       [](const JsonValue& v, std::string& error) -> std::unique_ptr<ScenarioStep> {
         // Only the pitch has a range; any number will do as the heading.
         if (v.kind() != JsonValue::Kind::Array || v.items().size() != 2 || !v.items()[0].isNumber() ||
             !v.items()[1].isNumber() || std::fabs(v.items()[1].asDouble()) > 80) {
           error = "needs [heading, pitch] in degrees, the pitch from -80 to 80";
           return nullptr;
         }
         return std::make_unique<TurnStep>(static_cast<float>(v.items()[0].asDouble()), static_cast<float>(v.items()[1].asDouble()));
       }},
      {"walkToObject", "{\"walkToObject\": \"NAME\"}", "walk to within 1 m of the content item of that name (its sceneDesc) or the object of that engine name",
       [](const JsonValue& v, std::string& error) {
         return Text(v, error, [](std::string s) { return std::make_unique<WalkToObjectStep>(std::move(s)); });
       }},
      {"tap", "{\"tap\": \"NAME\"}", "face the item or object and touch it on the screen",
       [](const JsonValue& v, std::string& error) {
         return Text(v, error, [](std::string s) { return std::make_unique<TapStep>(std::move(s)); });
       }},
      {"tapUI", "{\"tapUI\": \"PATH\" | [\"PATH\", ...]}",
       "touch the centre of the UI element at that path under Canvas/UI (of a list, the first one shown)",
       [](const JsonValue& v, std::string& error) -> std::unique_ptr<ScenarioStep> {
         std::vector<std::string> paths;
         if (v.kind() == JsonValue::Kind::String) paths.push_back(v.asString());
         // Entries that are not texts are left out here and caught below by the count: ["A", 3]
         // gives one path for two items and is refused. A single text runs through an empty list.
         for (const JsonValue& p : v.kind() == JsonValue::Kind::Array ? v.items() : std::vector<JsonValue>{}) {
           if (p.kind() == JsonValue::Kind::String) paths.push_back(p.asString());
         }
         if (paths.empty() || (v.kind() == JsonValue::Kind::Array && paths.size() != v.items().size())) {
           error = "needs a UI path or a list of UI paths";
           return nullptr;
         }
         return std::make_unique<TapUIStep>(std::move(paths));
       }},
      {"key", "{\"key\": \"NAME\"}", "press and release a key (Escape is the back key, Space a test fix)",
       [](const JsonValue& v, std::string& error) -> std::unique_ptr<ScenarioStep> {
         Key key = Key::None;
         if (v.kind() != JsonValue::Kind::String || !ParseKey(v.asString(), key)) {
           error = "needs a key name (Escape, Space, Return, Backspace, Tab, the arrows, A to Z)";
           return nullptr;
         }
         return std::make_unique<KeyStep>(v.asString(), key);
       }},
      {"locate", "{\"locate\": true|false}", "the phone's positioning on or off (on at start): its AR tracking, or with --positioning simulated its fix a second",
       [](const JsonValue& v, std::string& error) -> std::unique_ptr<ScenarioStep> {
         if (v.kind() != JsonValue::Kind::Bool) {
           error = "needs true or false";
           return nullptr;
         }
         return std::make_unique<LocateStep>(v.asBool());
       }},
      {"navigate", "{\"navigate\": \"NAME\"}",
       "open the content panel, search the name and tap its entry; with \"source\": \"graph\", route over the waypoint graph",
       {}, "source", Navigate},
      {"follow", "{\"follow\": true, \"pitch\": DEGREES}",
       "walk along the drawn route at 1.2 m/s until the run ends, the phone tilted down (30 degrees unless given)",
       {}, "pitch", ParseFollow},
      {"play", "{\"play\": \"GAME\", \"bot\": \"win\"|\"lose\"}",
       "walk to the game's prop, open and start it, let a scripted player play it to its end (the knife game to "
       "win or lose; the others are always won), then close it; the report lists it under \"games\"",
       {}, "bot", &ParsePlay},
      {"look", "{\"look\": \"NAME\"}", "face the item or object and keep looking at it for 2 s (a shop's card opens)",
       [](const JsonValue& v, std::string& error) {
         // A little longer than the 2 s in the text above, so the look does not end right at the
         // moment the card is due.
         return Text(v, error, [](std::string s) { return MakeLookStep(std::move(s), 2.1); });
       }},
      {"draw", "{\"draw\": [[X, Y], ...]}",
       "drag the mouse through those points, fractions of the screen from its bottom left (a stroke in a drawing zone)",
       [](const JsonValue& v, std::string& error) -> std::unique_ptr<ScenarioStep> {
         std::vector<Vec2> points;
         auto fraction = [](const JsonValue& n) { return n.isNumber() && n.asDouble() >= 0 && n.asDouble() <= 1; };
         for (const JsonValue& p : v.kind() == JsonValue::Kind::Array ? v.items() : std::vector<JsonValue>{}) {
           // Stops at the first bad point, which leaves fewer points than items, and the count
           // below turns the whole list down.
           if (p.kind() != JsonValue::Kind::Array || p.items().size() != 2 || !fraction(p.items()[0]) || !fraction(p.items()[1])) break;
           points.emplace_back(static_cast<float>(p.items()[0].asDouble()), static_cast<float>(p.items()[1].asDouble()));
         }
         // The size test comes first: a value that is not a list has left no points, so its items
         // are not asked for.
         if (points.size() < 2 || points.size() != v.items().size()) {
           error = "needs a list of two or more [x, y] points, fractions of the screen from 0 to 1";
           return nullptr;
         }
         return MakeDrawStep(std::move(points));
       }},
      {"photo", "{\"photo\": true}", "take a screenshot with the drawing panel's photo button",
       [](const JsonValue& v, std::string& error) -> std::unique_ptr<ScenarioStep> {
         if (v.kind() != JsonValue::Kind::Bool || !v.asBool()) {
           error = "needs true";
           return nullptr;
         }
         return MakePhotoStep();
       }},
      {"stop", "{\"stop\": true}", "press the navigation's stop button",
       [](const JsonValue& v, std::string& error) -> std::unique_ptr<ScenarioStep> {
         if (v.kind() != JsonValue::Kind::Bool || !v.asBool()) {
           error = "needs true";
           return nullptr;
         }
         return MakeStopStep();
       }},
  };
  return kinds;
}

std::unique_ptr<ScenarioStep> ParseStep(const JsonValue& step, std::string& error) {
  if (step.kind() != JsonValue::Kind::Object || step.members().empty() || step.members().size() > 2) {
    error = "a step is an object with one member";
    return nullptr;
  }
  // The first member names the step and an option may only come second, so {"bot": "win", "play":
  // "GAME"} is an unknown step "bot".
  const auto& [name, value] = step.members()[0];
  for (const StepKind& kind : Kinds()) {
    if (name == kind.name) {
      const bool second = step.members().size() == 2;
      // Kinds without an option take exactly one member: {"wait": 2, "pitch": 3} is refused here,
      // before the value of "wait" is read.
      if (second && !kind.option) {
        error = "a step is an object with one member";
        return nullptr;
      }
      if (second && step.members()[1].first != kind.option) {
        error = "\"" + name + "\" takes only \"" + kind.option + "\" besides";
        return nullptr;
      }
      auto parsed = kind.parseWhole ? kind.parseWhole(step, error) : kind.parse(value, error);
      // The readers' messages begin with "needs" or "takes" or name the option, and the step's
      // name goes in front: "wait" needs a number of seconds, 0 or more.
      if (!parsed) error = "\"" + name + "\" " + error;
      return parsed;
    }
  }
  error = "unknown step \"" + name + "\"";
  return nullptr;
}

}  // namespace

// All or nothing: one bad step gives an empty list. An empty JSON list gives one too, with `error`
// untouched, so a caller has to tell the two apart by `error`, which must be empty on entry.
std::vector<std::unique_ptr<ScenarioStep>> ParseScenario(const JsonValue& steps, std::string& error) {
  std::vector<std::unique_ptr<ScenarioStep>> out;
  if (steps.kind() != JsonValue::Kind::Array) {
    error = "a scenario is a JSON list of steps";
    return {};
  }
  for (size_t i = 0; i < steps.items().size(); ++i) {
    auto step = ParseStep(steps.items()[i], error);
    if (!step) {
      // Steps are counted from 1 for the reader, so the item at index 2 is reported as "step 3".
      error = "step " + std::to_string(i + 1) + ": " + error;
      return {};
    }
    out.push_back(std::move(step));
  }
  return out;
}

std::vector<std::unique_ptr<ScenarioStep>> LoadScenario(const std::string& path, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read " + path;
    return {};
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string parseError;
  auto steps = JsonValue::Parse(text.str(), &parseError);
  if (!steps) {
    error = path + " is " + parseError;
    return {};
  }
  auto parsed = ParseScenario(*steps, error);
  // Success is judged by `error` and not by the list, since a scenario without steps is valid.
  // Text left in `error` by the caller would be taken for a failure here.
  if (!error.empty()) error = path + ": " + error;
  return parsed;
}

std::string ScenarioStepTable() {
  std::string table;
  for (const StepKind& kind : Kinds()) {
    std::string form = kind.form;
    // Pads short forms to 30 characters so the meanings line up: {"wait": SECONDS} has 17 and gets
    // 13 spaces. The max keeps resize from cutting off a longer form, whose meaning just starts
    // further right.
    form.resize(std::max<size_t>(form.size(), 30), ' ');
    table += "  " + form + "  " + kind.meaning + "\n";
  }
  return table;
}

}  // namespace pel::desktop
