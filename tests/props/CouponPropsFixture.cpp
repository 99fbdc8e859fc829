/*
 * Drives coupon props the way a user would and then asks the backend what was really granted. One
 * backend process serves the whole suite, and SetUp points the game at it with the test's name as
 * user id. A typical test calls PlaceSample, Arrive and TapThroughCamera in that order, then waits
 * with RunUntil and reads Ledger. Meanwhile the hooks set in SetUp collect log lines in log_ and
 * displayed results in shown_, which the tests compare.
 */
#include "tests/props/CouponPropsFixture.h"

#include <thread>

#include "core/GlobalDataTools.h"
#include "engine/assets/AssetBundle.h"
#include "engine/core/Debug.h"
#include "engine/json/JsonRecord.h"
#include "engine/net/Http.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "props/AreaController.h"
#include "props/DimandController.h"
#include "props/RedPackageController.h"
#include "props/TicketGenerator.h"
#include "props/TreatureController.h"
#include "ui/UILoadSliderPanel.h"

namespace pel::test {

void CouponPropsTest::SetUpTestSuite() {
  suiteDir_ = MakeTempDir("pelorin-coupon-props");
  backend_ = new BackendProcess(suiteDir_, PELORIN_CONTENT_DIR);
  DimandController::Register();
  TreatureController::Register();
  TicketGenerator::Register();
  RedPackageController::Register();
}

// The backend object goes before the directory it was given to work in.
void CouponPropsTest::TearDownTestSuite() {
  delete backend_;
  std::filesystem::remove_all(suiteDir_);
}

void CouponPropsTest::SetUp() {
  ModuleTest::SetUp();
  ASSERT_FALSE(backend_->base().empty()) << "the backend did not start";
  game_->apiUrl = backend_->base();
  game_->header.uid = ::testing::UnitTest::GetInstance()->current_test_info()->name();
  // Loaded, as when a traveller taps: the loading screen would take the pointer.
  panels().m_LoadSliderPanel->gameObject()->SetActive(false);
  GrantResults::observer = [this](const GrantShown& s) { shown_.push_back(s); };
  logId_ = Debug::AddListener([this](const std::string& line, const std::string&, LogType) { log_.push_back(line); });
}

// Both hooks capture `this`, so they are taken out before the fixture goes away; the observer
// would otherwise outlive the test.
void CouponPropsTest::TearDown() {
  Debug::RemoveListener(logId_);
  GrantResults::observer = nullptr;
  ModuleTest::TearDown();
}

GameObject& CouponPropsTest::PlaceSample(const std::string& file, const std::string& asset, const std::string& desc,
                                         int sceneId, const std::vector<std::string>& coupons, Vec3 position) {
  const std::string url = "mem://" + file;
  auto bundle = AssetBundle::LoadFromFile(std::string(PELORIN_CONTENT_DIR) + "/props/" + file);
  EXPECT_TRUE(bundle) << file;
  GlobalDataTools::Instance().modleDic[url] = bundle->LoadAsset(asset);
  bundle->Unload(false);
  SceneListItem item = Item("props", desc, position);
  item.sceneInfo.arSceneId = sceneId;
  for (const std::string& id : coupons) item.resourceList.push_back(ResourceItem{{}, id, "coupon"});
  AddModels(item, {url});
  // The new root is found by index: with two props placed before, it is child 2 of three.
  const int before = PropsRoot().childCount();
  RunToEnd(game_->InitProps(item));
  EXPECT_EQ(PropsRoot().childCount(), before + 1) << file << " was not placed";
  return *PropsRoot().GetChild(before)->gameObject();
}

// Each call adds another walker and leaves earlier ones standing, so a prop reached before is not
// left again.
void CouponPropsTest::Arrive(GameObject& root) {
  GameObject* walker = GameObject::Create("Walker");
  walker->SetTag(AreaController::kPlayerTag);
  walker->AddComponent<Rigidbody>();
  walker->AddComponent<SphereCollider>()->radius = 0.3f;
  walker->transform().SetPosition(root.transform().position());
  Run(2, kFrame);
}

void CouponPropsTest::TapThroughCamera(GameObject& target) {
  Camera* camera = Camera::main();
  if (!camera) {
    GameObject* holder = GameObject::Create("Main Camera");
    holder->SetTag("MainCamera");
    camera = holder->AddComponent<Camera>();
  }
  Vec3 aim = target.transform().position();
  for (Collider* collider : target.GetComponentsInChildren<Collider>()) {
    // Triggers are skipped as aim points; with several solid colliders the last one wins, and with
    // none the transform's position stays.
    if (!collider->isTrigger) aim = collider->worldShape().center;
  }
  camera->transform().SetPosition(aim + Vec3(0, 0, -3));
  camera->transform().LookAt(aim);
  const Vec3 screen = camera->WorldToScreenPoint(aim);
  world().input().TouchDown(0, {screen.x, screen.y});
  Run(1, kFrame);
  world().input().TouchUp(0, {screen.x, screen.y});
  Run(1, kFrame);
}

void CouponPropsTest::RunUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 500 && !done(); ++i) RunRealTime(0.01);
}

void CouponPropsTest::RunRealTime(double seconds) {
  // The 1e-9 absorbs rounding in the summed steps, which could otherwise add a frame: 0.01 s gives
  // exactly one tick.
  for (double t = 0; t < seconds - 1e-9; t += 0.01) {
    world().Tick(0.01);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::optional<Coupon> CouponPropsTest::Ledger(int couponId) {
  RequestBaseDTO<QueryCouponInfoRequest> request;
  request.header = game_->header;
  request.request.couponId = couponId;
  std::optional<HttpResponse> answer;
  HttpClient::Of(world()).PostText(backend_->base() + "/wireless/ar/queryCouponInfo", ToJson(request), "application/json",
                                   [&](const HttpResponse& r) { answer = r; });
  // The callback fills `answer`, so frames must run here; after 500 tries without one the result
  // is nullopt, as for an unreadable reply.
  for (int i = 0; i < 500 && !answer; ++i) RunRealTime(0.01);
  if (!answer) return std::nullopt;
  auto envelope = FromJson<ResultBaseDTO<Coupon>>(answer->text());
  return envelope ? envelope->resultData : std::nullopt;
}

std::vector<std::string> CouponPropsTest::Logged(const std::string& prefix) const {
  std::vector<std::string> lines;
  for (const std::string& line : log_) {
    if (line.rfind(prefix, 0) == 0) lines.push_back(line);
  }
  return lines;
}

}  // namespace pel::test
