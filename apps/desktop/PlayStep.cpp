/*
 * Plays one mini game from start to finish as a single scenario step. Advance moves through fixed
 * stages: the lead-in steps one after another, the bot acting until an end panel shows, a settling
 * second, then the record and the tap that closes the panel. The stage follows from next_, bot_,
 * result_ and close_, which are filled in that order. Coupon grants are picked out of the debug
 * log from the first frame of play until the record is made.
 */
#include "apps/desktop/PlayStep.h"

#include <map>
#include <vector>

#include "apps/desktop/GameBots.h"
#include "engine/core/Debug.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"
#include "ui/UIMgr.h"

namespace pel::desktop {
namespace {

constexpr double kGameBound = 120;
/// Time left after the end for grant answers and coupon names to arrive.
constexpr double kSettle = 1;

// Game names as the scenario gives them, with the panel each has under UIPanelMgr; a game without
// an entry here cannot be played.
const std::map<std::string, std::string>& Panels() {
  static const std::map<std::string, std::string> panels = {
      {"红包雨游戏", "RedPackageGamePanel"}, {"拼图游戏", "PuzzleGamePanel"}, {"飞刀游戏", "KnifeGamePanel"}};
  return panels;
}

bool Shown(const std::string& path) {
  UIMgr* ui = UIMgr::Instance();
  Transform* t = ui ? ui->transform().Find("Canvas/UI/" + path) : nullptr;
  return t && t->gameObject()->activeInHierarchy();
}

/// A player takes their fingers off the screen when the game is over.
void LiftFingers(Input& input) {
  for (int i = 0; i < input.touchCount(); ++i) {
    const Touch& touch = input.GetTouch(i);
    // Touches already ended or cancelled are skipped, so they are not released twice.
    if (touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled) input.TouchUp(touch.fingerId, touch.position);
  }
}

/// Granted coupon ids, as the module logs them while the game runs.
class GrantLog {
 public:
  GrantLog() {
    id_ = Debug::AddListener([this](const std::string& line, const std::string&, LogType) {
      static const std::string granted = "领券成功：";
      // A line "领券成功：12" adds 12; one with these words further in is ignored.
      if (line.rfind(granted, 0) == 0) grants_.push_back(std::atoi(line.c_str() + granted.size()));
    });
  }
  // The listener points at this object, so it must be removed before the object goes; copying is
  // barred for the same reason.
  ~GrantLog() { Debug::RemoveListener(id_); }
  GrantLog(const GrantLog&) = delete;
  GrantLog& operator=(const GrantLog&) = delete;
  const std::vector<int>& grants() const { return grants_; }

 private:
  int id_ = 0;
  std::vector<int> grants_;
};

class PlayStep : public ScenarioStep {
 public:
  PlayStep(std::string game, bool win, std::unique_ptr<ScenarioStep> walk, std::unique_ptr<ScenarioStep> tap,
           StepMaker tapUI)
      : game_(std::move(game)), panel_(Panels().at(game_)), win_(win), tapUI_(std::move(tapUI)) {
    lead_.push_back(std::move(walk));
    lead_.push_back(std::move(tap));
    // lead_ is worked through in order, so the begin button is tapped only after the walk and the
    // first tap are done.
    lead_.push_back(tapUI_("UIPanelMgr/" + panel_ + "/GameInfoPanel/Card/BtnBegin"));
  }
  std::string Describe() const override { return std::string("play ") + game_ + (win_ ? " to win" : " to lose"); }

  StepState Advance(ScenarioContext& c, std::string& error) override {
    if (next_ < lead_.size()) return Lead(c, error);
    const double now = c.world.time().time();
    if (!bot_) {
      // Made at the first call after the lead-in, so the walk does not count towards kGameBound
      // and its log lines are not searched for grants.
      bot_ = MakeGameBot(game_, win_);
      grants_ = std::make_unique<GrantLog>();
      begun_ = now;
    }
    if (result_.empty()) return Play(c, now, error);
    if (now < ended_ + kSettle) return StepState::Running;
    if (!close_) {
      // Runs once, because close_ is set right after it; a second run would find grants_ already
      // released.
      Record(c);
      close_ = tapUI_("UIPanelMgr/" + panel_ + "/" + endPanel_ + "/BtnClose2");
    }
    return close_->Advance(c, error);
  }

 private:
  StepState Lead(ScenarioContext& c, std::string& error) {
    StepState state = lead_[next_]->Advance(c, error);
    // Puts the inner step's description in front, so the message tells which part of the lead-in
    // failed.
    if (state == StepState::Failed) error = lead_[next_]->Describe() + ": " + error;
    if (state != StepState::Done) return state;
    ++next_;
    return StepState::Running;
  }
  StepState Play(ScenarioContext& c, double now, std::string& error) {
    // Looked for before the time check and the bot, so a game whose end panel shows just past the
    // bound still counts, and the bot does not act on a finished game.
    for (const char* end : {"SuccessEndPanel", "FailedEndPanel"}) {
      if (!Shown("UIPanelMgr/" + panel_ + "/" + end)) continue;
      endPanel_ = end;
      result_ = endPanel_ == "SuccessEndPanel" ? "won" : "lost";
      ended_ = now;
      LiftFingers(c.world.input());
      return StepState::Running;
    }
    if (now > begun_ + kGameBound) {
      error = "the game did not end within " + std::to_string(static_cast<int>(kGameBound)) + " s";
      return StepState::Failed;
    }
    bot_->Act(c.world);
    return StepState::Running;
  }
  void Record(ScenarioContext& c) {
    JsonValue played = JsonValue::MakeObject();
    played.Set("name", game_);
    played.Set("result", result_);
    // The time of play alone, without the lead-in or the settling second.
    played.Set("seconds", ended_ - begun_);
    JsonValue grants = JsonValue::MakeArray();
    for (int id : grants_->grants()) grants.Push(JsonValue(id));
    played.Set("grants", std::move(grants));
    c.games.Push(std::move(played));
    // Ends the listening as well, since the log's destructor removes its listener.
    grants_.reset();
  }

  // Must stay declared before panel_, whose initialiser looks the panel up by this name.
  std::string game_;
  std::string panel_;
  bool win_;
  StepMaker tapUI_;
  std::vector<std::unique_ptr<ScenarioStep>> lead_;
  size_t next_ = 0;
  std::unique_ptr<GameBot> bot_;
  std::unique_ptr<GrantLog> grants_;
  std::unique_ptr<ScenarioStep> close_;
  std::string endPanel_;
  std::string result_;
  double begun_ = 0;
  double ended_ = 0;
};

}  // namespace

std::unique_ptr<ScenarioStep> MakePlayStep(std::string gameName, bool win, const StepMaker& walkTo,
                                           const StepMaker& tap, StepMaker tapUI) {
  // Unknown names stop here with null; in the constructor at() would throw for them.
  if (!Panels().contains(gameName)) return nullptr;
  return std::make_unique<PlayStep>(gameName, win, walkTo(gameName), tap(gameName), std::move(tapUI));
}

}  // namespace pel::desktop
