#include "apps/desktop/GameBots.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/UIMgr.h"

namespace pel::desktop {
namespace {

Transform* Find(const std::string& path) {
  UIMgr* ui = UIMgr::Instance();
  return ui ? ui->transform().Find("Canvas/UI/UIPanelMgr/" + path) : nullptr;
}

bool Visible(const Transform* t) { return t && t->gameObject()->activeInHierarchy(); }

Vec2 Centre(const Transform& t) {
  const auto* rect = t.gameObject()->GetComponent<RectTransform>();
  return rect ? rect->worldRect().center() : Vec2{0, 0};
}

float Wrapped(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}

/// Moves the catcher under the lowest packet still above it, by sliding one finger.
class RainBot : public GameBot {
 public:
  void Act(World& world) override {
    Transform* field = Find("RedPackageGamePanel/GameContent");
    Transform* catcher = field ? field->Find("MiniGamePlayer") : nullptr;
    Transform* packets = field ? field->Find("RedPackageRoot") : nullptr;
    Input& input = world.input();
    if (!Visible(catcher) || !packets) return Lift(input);
    const Vec2 at = Centre(*catcher);
    const float* target = nullptr;
    float lowest = 1e9f, x = 0;
    for (int i = 0; i < packets->childCount(); ++i) {
      Transform* packet = packets->GetChild(i);
      // Packets are the red pictures; the labels are texts.
      if (!Visible(packet) || !packet->gameObject()->GetComponent<Image>()) continue;
      const Vec2 p = Centre(*packet);
      if (p.y > at.y && p.y < lowest) {
        lowest = p.y;
        x = p.x;
        target = &x;
      }
    }
    if (!target) return;
    const float dt = std::max(world.time().deltaTime(), 1e-3f);
    const float step = std::clamp((*target - at.x) / (60 * dt), -kMaxSwipe, kMaxSwipe);
    const float screen = static_cast<float>(input.screenWidth());
    if (!down_ || finger_.x + step < kEdge || finger_.x + step > screen - kEdge) {
      // Lift and put the finger back in the middle when it runs out of screen.
      if (down_) return Lift(input);
      finger_ = {screen / 2, kEdge};
      input.TouchDown(kFinger, finger_);
      down_ = true;
      return;
    }
    finger_.x += step;
    input.TouchMove(kFinger, finger_);
  }

 private:
  static constexpr int kFinger = 0;
  static constexpr float kMaxSwipe = 40;
  static constexpr float kEdge = 60;
  void Lift(Input& input) {
    if (down_) input.TouchUp(kFinger, finger_);
    down_ = false;
  }
  bool down_ = false;
  Vec2 finger_{0, 0};
};

/// Drags the piece showing part k onto slot k, k = 0, 1, …; drops a piece back on its own slot
/// when the deal needs no swap.
class PuzzleBot : public GameBot {
 public:
  void Act(World& world) override {
    Transform* field = Find("PuzzleGamePanel/GameContent");
    Input& input = world.input();
    if (!Visible(field)) return;
    std::vector<Transform*> pieces;
    for (int i = 0; i < field->childCount(); ++i) {
      Transform* child = field->GetChild(i);
      if (child->gameObject()->name().rfind("Item", 0) == 0) pieces.push_back(child);
    }
    if (slots_.empty()) TakeSlots(pieces);
    if (dragging_) return Drag(input);
    if (Settling(pieces)) return;
    for (size_t k = 0; k < slots_.size(); ++k) {
      Transform* piece = Showing(pieces, k);
      if (piece && glm::distance(Centre(*piece), slots_[k]) > 2) return StartDrag(input, Centre(*piece), slots_[k]);
    }
    if (!triedDropBack_ && !pieces.empty()) {
      triedDropBack_ = true;
      StartDrag(input, Centre(*pieces[0]), Centre(*pieces[0]));
    }
  }

 private:
  // The slots are the grid the pieces lie on at the start, row by row from the top left.
  void TakeSlots(std::vector<Transform*> pieces) {
    std::sort(pieces.begin(), pieces.end(), [](Transform* a, Transform* b) {
      const Vec2 pa = Centre(*a), pb = Centre(*b);
      return std::abs(pa.y - pb.y) > 1 ? pa.y > pb.y : pa.x < pb.x;
    });
    for (Transform* piece : pieces) slots_.push_back(Centre(*piece));
  }
  static Transform* Showing(const std::vector<Transform*>& pieces, size_t part) {
    const std::string name = "part" + std::to_string(part);
    for (Transform* piece : pieces) {
      const auto* image = piece->gameObject()->GetComponent<Image>();
      if (image && image->sprite && image->sprite->name == name) return piece;
    }
    return nullptr;
  }
  bool Settling(const std::vector<Transform*>& pieces) {
    std::vector<Vec2> now;
    for (Transform* piece : pieces) now.push_back(Centre(*piece));
    const bool moving = now != last_;
    last_ = now;
    return moving;
  }
  void StartDrag(Input& input, Vec2 from, Vec2 to) {
    from_ = from;
    to_ = to;
    frame_ = 0;
    dragging_ = true;
    input.TouchDown(0, from);
  }
  void Drag(Input& input) {
    ++frame_;
    if (frame_ <= kSteps) {
      // Out of the way first, so that a drop back on the same slot is still a drag.
      const Vec2 aside = from_ + Vec2{0, 60};
      const float t = static_cast<float>(frame_) / kSteps;
      input.TouchMove(0, frame_ < kSteps / 2 ? aside : aside + (to_ - aside) * t);
      return;
    }
    input.TouchMove(0, to_);
    input.TouchUp(0, to_);
    dragging_ = false;
  }
  static constexpr int kSteps = 6;
  std::vector<Vec2> slots_;
  std::vector<Vec2> last_;
  bool dragging_ = false;
  bool triedDropBack_ = false;
  int frame_ = 0;
  Vec2 from_{0, 0}, to_{0, 0};
};

/// Throws when the way is clear (winning) or when a stuck knife will be at the point of impact
/// (losing). It learns the disc's turn rate from its angle and the flight time from its first
/// throw, read off the counter.
class KnifeBot : public GameBot {
 public:
  explicit KnifeBot(bool win) : win_(win) {}
  void Act(World& world) override {
    Transform* field = Find("KnifeGamePanel/GameContent");
    Transform* disc = field ? field->Find("Circle") : nullptr;
    Transform* launch = field ? field->Find("BtnLaunch") : nullptr;
    Transform* root = field ? field->Find("KnifeRoot") : nullptr;
    Input& input = world.input();
    const double now = world.time().time();
    if (pressed_) {
      input.TouchUp(0, press_);
      pressed_ = false;
      return;
    }
    if (!Visible(disc) || !launch || !root) return;
    const auto* rect = disc->gameObject()->GetComponent<RectTransform>();
    const float angle = rect->screenAngle();
    if (lastTime_ >= 0 && now > lastTime_) turnRate_ = Wrapped(angle - lastAngle_) / static_cast<float>(now - lastTime_);
    lastAngle_ = angle;
    lastTime_ = now;
    const int stuck = Count(*field);
    if (stuck > counted_) {
      if (flight_ < 0) flight_ = static_cast<float>(now - thrownAt_);
      inFlight_ = false;
    }
    counted_ = stuck;
    // A knife in the air will stick at the point of impact: wait until it has.
    if (inFlight_ || !KnifeWaiting(*root) || !Choose(*disc, rect->pivotScreenPoint())) return;
    press_ = Centre(*launch);
    input.TouchDown(0, press_);
    pressed_ = true;
    inFlight_ = true;
    thrownAt_ = now;
  }

 private:
  static constexpr float kClear = 16;
  static constexpr float kAim = 3;
  static int Count(Transform& field) {
    Transform* counter = field.Find("KnifeCount");
    const auto* text = counter ? counter->gameObject()->GetComponent<Text>() : nullptr;
    return text ? std::atoi(text->text.c_str()) : 0;
  }
  static bool KnifeWaiting(Transform& root) {
    for (int i = 0; i < root.childCount(); ++i) {
      Transform* knife = root.GetChild(i);
      if (Visible(knife) && glm::distance(Centre(*knife), Centre(root)) < 2) return true;
    }
    return false;
  }
  /// Where each stuck knife will be, about the disc's centre and from straight below, when a
  /// knife thrown now arrives.
  bool Choose(Transform& disc, Vec2 centre) {
    const float ahead = turnRate_ * (flight_ >= 0 ? flight_ : kFirstGuess);
    bool anyNear = false, anyAimed = false;
    for (int i = 0; i < disc.childCount(); ++i) {
      Transform* knife = disc.GetChild(i);
      if (!Visible(knife)) continue;
      const Vec2 d = Centre(*knife) - centre;
      const float fromBelow = std::abs(Wrapped(glm::degrees(std::atan2(d.y, d.x)) + ahead + 90));
      anyNear = anyNear || fromBelow < kClear;
      anyAimed = anyAimed || fromBelow < kAim;
    }
    if (win_) return !anyNear;
    return counted_ == 0 ? thrownAt_ < 0 : anyAimed && flight_ >= 0;
  }
  static constexpr float kFirstGuess = 0.4f;
  bool win_;
  bool pressed_ = false;
  bool inFlight_ = false;
  Vec2 press_{0, 0};
  float lastAngle_ = 0;
  double lastTime_ = -1;
  float turnRate_ = 0;
  double thrownAt_ = -1;
  float flight_ = -1;
  int counted_ = 0;
};

}  // namespace

std::unique_ptr<GameBot> MakeGameBot(const std::string& gameName, bool win) {
  if (gameName == "红包雨游戏") return std::make_unique<RainBot>();
  if (gameName == "拼图游戏") return std::make_unique<PuzzleBot>();
  if (gameName == "飞刀游戏") return std::make_unique<KnifeBot>(win);
  return nullptr;
}

}  // namespace pel::desktop
