#pragma once
// The module on the sample floor with the sample coupon props placed from the sample content,
// granting through the backend stand-in on a loopback port (one database per suite; each test
// is its own user, so grants of one test never show in another).
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "props/GrantResults.h"
#include "tests/support/BackendProcess.h"
#include "tests/support/ModuleTest.h"

namespace pel::test {

class CouponPropsTest : public ModuleTest {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  /// Places the sample model `file` (asset `asset`) for an item of `sceneId` with `coupons` at
  /// `position`; returns the placed root.
  GameObject& PlaceSample(const std::string& file, const std::string& asset, const std::string& desc, int sceneId,
                          const std::vector<std::string>& coupons, Vec3 position = {0, 0, 5});
  /// The visible prop of a placed root.
  static GameObject& Body(GameObject& root) { return *root.transform().GetChild(0)->gameObject(); }
  /// Wakes the prop of `root` as the user's proxy arriving does.
  void Arrive(GameObject& root);
  /// A finger on `target` through the content camera, from 3 m in front of it.
  void TapThroughCamera(GameObject& target);
  /// Runs 10 ms frames in real time until `done`, for at most five seconds.
  void RunUntil(const std::function<bool()>& done);
  /// Runs 10 ms frames in real time for `seconds`.
  void RunRealTime(double seconds);
  /// The coupon as the backend sees it for this test's user.
  std::optional<Coupon> Ledger(int couponId);
  /// Log lines that start with `prefix`.
  std::vector<std::string> Logged(const std::string& prefix) const;

  static inline std::filesystem::path suiteDir_;
  static inline BackendProcess* backend_ = nullptr;
  std::vector<GrantShown> shown_;
  std::vector<std::string> log_;
  int logId_ = 0;
};

}  // namespace pel::test
