/*
 * Runs the servers and the world that the positioning tests share. Each peer serves on a thread of
 * its own and is stopped and joined by its destructor, while the test thread ticks the world and
 * reads what the peers recorded. A test starts a peer, points the client's static addresses at it,
 * makes a call and waits with RunUntil. Because those statics outlive a test, start values are
 * restored both before and after it.
 */
#include "tests/positioning/client/PositioningFixture.h"

#include <httplib.h>

#include <chrono>
#include <map>
#include <mutex>

#include "core/PelorinSettings.h"
#include "positioning/client/GlobalDataBundles.h"

namespace pel::test {

VpsPeer::VpsPeer(vps_server::VpsOptions options) {
  // Port 0 lets the system pick a free one, whatever the caller's options say. The real addresses
  // are then read from the server.
  options.port = options.mapIdPort = options.logPort = 0;
  server_ = std::make_unique<vps_server::VpsServer>(options);
  std::string error;
  if (!server_->Start(error)) ADD_FAILURE() << "pelorin-vps did not start: " << error;
  thread_ = std::thread([this] { server_->Run(); });
}

VpsPeer::~VpsPeer() {
  // Stop has to come first: it ends Run, and joining before that would wait forever.
  server_->Stop();
  thread_.join();
}

std::vector<vps_server::ReceivedRequest> VpsPeer::At(const std::string& path) const {
  std::vector<vps_server::ReceivedRequest> found;
  for (const auto& r : server_->received()) {
    if (r.path == path) found.push_back(r);
  }
  return found;
}

// The mutex guards bodies, which handler threads write and the test thread reads. The port is set
// before the thread starts and doesn't change afterwards, so it is read without the lock.
struct ScriptedPeer::Impl {
  httplib::Server http;
  std::thread thread;
  int port = 0;
  mutable std::mutex mutex;
  std::map<std::string, std::vector<std::string>> bodies;
};

ScriptedPeer::ScriptedPeer() : impl_(std::make_unique<Impl>()) {
  // Binding on this thread makes the port known before listening begins. The loop below then holds
  // the constructor until the server runs, so neither a request nor a stop can come too early.
  impl_->port = impl_->http.bind_to_any_port("127.0.0.1");
  impl_->thread = std::thread([this] { impl_->http.listen_after_bind(); });
  while (!impl_->http.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ScriptedPeer::~ScriptedPeer() {
  impl_->http.stop();
  impl_->thread.join();
}

void ScriptedPeer::Answer(const std::string& path, int status, std::string body, std::string contentType) {
  // The handler runs later on a server thread, so it copies the arguments; this stays valid
  // because the destructor joins before impl_ goes. The body is recorded before the reply, so a
  // client that has its answer will also find its request in BodiesAt.
  impl_->http.Post(path, [this, path, status, body, contentType](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard<std::mutex> lock(impl_->mutex);
      impl_->bodies[path].push_back(req.body);
    }
    res.status = status;
    res.set_content(body, contentType);
  });
}

void ScriptedPeer::AnswerWith(const std::string& path, std::function<std::string(const std::string& body)> make,
                              std::string contentType) {
  impl_->http.Post(path, [this, path, make, contentType](const httplib::Request& req, httplib::Response& res) {
    {
      std::lock_guard<std::mutex> lock(impl_->mutex);
      impl_->bodies[path].push_back(req.body);
    }
    // Called outside the lock, so make may itself use BodiesAt. It runs on a server thread and
    // must guard any state it shares with the test.
    res.set_content(make(req.body), contentType);
  });
}

std::string ScriptedPeer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(impl_->port) + path;
}

// Returns a copy made under the lock, so the caller can keep it while requests arrive. An unknown
// path gives an empty list and adds no entry.
std::vector<std::string> ScriptedPeer::BodiesAt(const std::string& path) const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  auto found = impl_->bodies.find(path);
  return found == impl_->bodies.end() ? std::vector<std::string>() : found->second;
}

void PositioningTest::SetUp() {
  dir_ = MakeTempDir("pelorin-vps-client");
  world_ = std::make_unique<World>(TempSettings(dir_, RuntimePlatform::Android));
  RestorePositioningStartValues();
}

// The world goes first, while the servers it is connected to still run, and the directory last,
// when nothing set up with it remains.
void PositioningTest::TearDown() {
  world_.reset();
  peers_.clear();
  scripted_.clear();
  RestorePositioningStartValues();
  std::filesystem::remove_all(dir_);
}

bool PositioningTest::RunUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // The condition is tested before the first tick, so one that already holds returns at once. Each
  // pass advances the world by 16 ms but sleeps for only 1 ms, so world time may run well ahead of
  // real time.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    world_->Tick(0.016);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

void PositioningTest::RunFor(int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // The extra second keeps the time-out from ending the run first: for 150 ms the limit is 1150
  // ms.
  RunUntil([end] { return std::chrono::steady_clock::now() > end; }, ms + 1000);
}

VpsPeer& PositioningTest::StartPeer(vps_server::VpsOptions options) {
  // Held by pointer, so references handed out earlier stay valid when the vector grows.
  peers_.push_back(std::make_unique<VpsPeer>(std::move(options)));
  return *peers_.back();
}

ScriptedPeer& PositioningTest::StartScripted() {
  scripted_.push_back(std::make_unique<ScriptedPeer>());
  return *scripted_.back();
}

// Five addresses share the positioning server; the map id lookup and the log collector have their
// own. All seven are overwritten, so set any special address after this call.
void PositioningTest::UsePeer(VpsPeer& peer) {
  const std::string base = peer.server().positioningUrl() + "/ar-vps-ui/";
  GlobalDataBundles::gVpasTrackFrameUrl = base + "trackframe";
  GlobalDataBundles::gVpasGetLocationUrl = base + "getlocation";
  GlobalDataBundles::gVpasCreateSessionUrl = base + "createsession";
  GlobalDataBundles::gVpasDestroySessionUrl = base + "sessiondestory";
  GlobalDataBundles::gVpasGetCameraIntrinsicsUrl = base + "getcameraparams";
  GlobalDataBundles::gVpasGenMapIdUrl = peer.server().mapIdUrl() + "/vpas/resourcepoiid";
  GlobalDataBundles::gVpasUploadErrorCodeUrl = peer.server().logUrl() + "/ar-client/log_collector";
}

JsonValue ParseBody(const std::string& body) {
  std::optional<JsonValue> value = JsonValue::Parse(body);
  EXPECT_TRUE(value.has_value()) << body;
  // The failed check doesn't end the test, so a default value is returned instead of reading an
  // empty optional.
  return value.value_or(JsonValue());
}

std::vector<std::string> MemberNames(const JsonValue& object) {
  std::vector<std::string> names;
  if (object.kind() != JsonValue::Kind::Object) return names;
  for (const auto& [key, value] : object.members()) names.push_back(key);
  return names;
}

void RestorePositioningStartValues() {
  using G = GlobalDataBundles;
  // Also undoes salts that a test has replaced, which would otherwise make later signatures fail.
  PelorinSettings::Set(PelorinSettings());
  G::gAppId = G::gMapId = G::gPoiId = -1;
  G::gSessionId = "session id";
  G::gVPASState = VPASState();
  G::gUseCustomCameraIntrinsics = G::gIfCreateSessionSuccess = G::gServerReturnSuccess = false;
  G::gWithVO = true;
  G::gVpasMode = VPASMode::WithTracking;
  G::gAllLocMapSessionIds.clear();
  G::gCameraIntrinsics = {1200, 0, 640, 0, 1200, 360, 0, 0, 1};
  G::gPhoneType = "Android";
}

}  // namespace pel::test
