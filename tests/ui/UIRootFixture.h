#pragma once
// A UI root shaped and named like the authored one, built in code, and a test base that starts
// the UI on it.
#include <memory>
#include <string>

#include "tests/support/TestWorld.h"
#include "ui/UIMgr.h"
#include "ui/UIPanelBase.h"
#include "ui/UIPanelMgr.h"
#include "ui/UITipsMgr.h"

namespace pel::test {

/// Builds "UIRoot" with "Canvas"/"UI": "UIPanelMgr" holding the fourteen panel children (only
/// "MainPanel" active) and "UITipsMgr" holding "BG" and the twelve tips (all inactive), laid out
/// in pixels of the 1080 x 2340 screen. Panels and tips carry "Show" and "Hide" of 0.3 s.
GameObject* BuildUIRoot();

/// Stands for the panel behaviour of a subsystem outside this folder.
class StandInPanel : public UIPanelBase {
 public:
  std::shared_ptr<Component> Clone() const override { return std::make_shared<StandInPanel>(*this); }
};

class UIRootTest : public WorldTest {
 protected:
  static constexpr double kFrame = 0.02;

  void SetUp() override;
  void TearDown() override;
  /// Runs after the root is built and UIMgr attached, before UIMgr::Init.
  virtual void BeforeInit() {}

  /// Runs frames of 20 ms for `seconds` of frame clock.
  void RunFor(double seconds);
  /// Presses in one frame and releases in the next, at the centre of `target`'s rectangle.
  void Tap(const GameObject& target);
  /// Sets the loading target to 1 and runs until the bar is full (at 9 s when called at start).
  void FinishLoading();
  /// The object at `path` under "Canvas/UI"; fails the test when missing.
  GameObject& At(const std::string& path) const;
  double Now() { return world().time().time(); }

  UIPanelMgr& panels() const { return *ui_->m_UIPanelMgr; }
  UITipsMgr& tips() const { return *ui_->m_UITipsMgr; }

  GameObject* root_ = nullptr;
  UIMgr* ui_ = nullptr;
};

}  // namespace pel::test
