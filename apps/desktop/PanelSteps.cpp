/*
 * Three steps that act as a user would: turn to an object, drag the mouse, tap a button. An
 * Advance call does one frame's share and returns Running until the step is done or has failed, so
 * progress lives in members between calls and a step object serves for one run through. Times are
 * read from the world's clock. Input goes through the world's Input, at most one event a call, so
 * a press and its release fall in separate calls.
 */
#include "apps/desktop/PanelSteps.h"

#include "apps/desktop/SceneObjects.h"
#include "apps/desktop/SimulatedUser.h"
#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/ui/RectTransform.h"
#include "ui/UIDrawLinePanel.h"
#include "ui/UIMgr.h"
#include "ui/UIPanelMgr.h"

namespace pel::desktop {
namespace {

constexpr double kPhotoSeconds = 5;

class LookStep : public ScenarioStep {
 public:
  LookStep(std::string name, double seconds) : name_(std::move(name)), seconds_(seconds) {}
  std::string Describe() const override { return "look at " + name_ + " for " + std::to_string(seconds_).substr(0, 4) + " s"; }
  // Looks the object up until it is found, then aims at its present position on each call, so a
  // moving object is followed.
  StepState Advance(ScenarioContext& c, std::string& error) override {
    if (!object_) {
      const NamedObject named = FindNamed(c.world, name_);
      if (!named.object) return waiting_.Wait(c, named, name_, error);
      object_ = Ref<GameObject>(named.object);
    }
    GameObject* object = object_.Get();
    if (!object) {
      error = "\"" + name_ + "\" is gone";
      return StepState::Failed;
    }
    const bool facing = c.user.TurnTowards(object->transform().position(), c.world.time().deltaTime());
    c.user.FollowWithCamera();
    if (!facing) return StepState::Running;
    // The clock starts at the first frame that faces the object and is not restarted if the facing
    // is lost: with 2 s and a first facing at 10.0, the step ends at the first facing frame from
    // 12.0 on.
    if (since_ < 0) since_ = c.world.time().time();
    return c.world.time().time() >= since_ + seconds_ ? StepState::Done : StepState::Running;
  }

 private:
  std::string name_;
  double seconds_;
  double since_ = -1;
  NamedWait waiting_;
  Ref<GameObject> object_;
};

/// Points are fractions of the screen, so a stroke lands on the same spot at any screen size
/// (the pictures' half-size screen, the phone's full one).
class DrawStep : public ScenarioStep {
 public:
  explicit DrawStep(std::vector<Vec2> fractions) : fractions_(std::move(fractions)) {}
  std::string Describe() const override { return "draw a stroke through " + std::to_string(fractions_.size()) + " points"; }
  // With three points the calls press at point 0, move to 1 and 2, release at 2, and a fifth call
  // sends nothing before Done, which leaves the release a frame to take effect. A single point is
  // pressed and released in place.
  StepState Advance(ScenarioContext& c, std::string&) override {
    Input& input = c.world.input();
    const Vec2 screen(static_cast<float>(input.screenWidth()), static_cast<float>(input.screenHeight()));
    auto at = [&](size_t i) { return fractions_[i] * screen; };
    if (next_ == 0) input.MouseDown(0, at(0));
    if (next_ > 0 && next_ < fractions_.size()) input.MoveMouse(at(next_));
    if (next_ == fractions_.size()) input.MouseUp(0, at(next_ - 1));
    return ++next_ > fractions_.size() + 1 ? StepState::Done : StepState::Running;
  }

 private:
  std::vector<Vec2> fractions_;
  size_t next_ = 0;
};

class PhotoStep : public ScenarioStep {
 public:
  std::string Describe() const override { return "take a screenshot with the photo button"; }
  StepState Advance(ScenarioContext& c, std::string& error) override {
    UIPanelMgr* panels = UIPanelMgr::Instance();
    auto* drawing = panels ? dynamic_cast<UIDrawLinePanel*>(panels->m_UIDrawLinePanel.Get()) : nullptr;
    // Checked in every phase, so the step also fails when the panel closes while the screenshot is
    // awaited.
    if (!drawing || !drawing->gameObject()->activeInHierarchy()) {
      error = "the drawing panel is not open";
      return StepState::Failed;
    }
    if (phase_ == 0) {
      // A renderer already attached is used as it is; one made here belongs to the step and is
      // destroyed with it.
      if (!Renderer::attached()) {
        std::string why;
        renderer_ = Renderer::Create({}, &why);
        if (!renderer_) {
          error = "no renderer for the screenshot: " + why;
          return StepState::Failed;
        }
        renderer_->Attach(c.world, Renderer::ScreenUpdates::OnRead);
      }
      // Taken before the touch, since a changed path is the step's only sign that a screenshot was
      // written.
      before_ = drawing->path_Save;
      start_ = c.world.time().time();
      auto* rect = drawing->m_BtnTakePhoto ? drawing->m_BtnTakePhoto->GetComponent<RectTransform>() : nullptr;
      if (!rect) {
        error = "the drawing panel has no photo button";
        return StepState::Failed;
      }
      at_ = rect->worldRect().center();
      c.world.input().TouchDown(0, at_);
    } else if (phase_ == 1) {
      c.world.input().TouchUp(0, at_);
    } else if (drawing->path_Save != before_) {
      return StepState::Done;
    } else if (c.world.time().time() > start_ + kPhotoSeconds) {
      error = "no screenshot was saved";
      return StepState::Failed;
    }
    // Phase 0 presses, 1 releases, and higher values just wait, so the count may go on rising.
    ++phase_;
    return StepState::Running;
  }

 private:
  std::unique_ptr<Renderer> renderer_;
  int phase_ = 0;
  std::string before_;
  double start_ = 0;
  Vec2 at_{0, 0};
};

}  // namespace

std::unique_ptr<ScenarioStep> MakeLookStep(std::string name, double seconds) {
  return std::make_unique<LookStep>(std::move(name), seconds);
}

std::unique_ptr<ScenarioStep> MakeDrawStep(std::vector<Vec2> points) { return std::make_unique<DrawStep>(std::move(points)); }

std::unique_ptr<ScenarioStep> MakePhotoStep() { return std::make_unique<PhotoStep>(); }

}  // namespace pel::desktop
