/*
 * Runs the positioning server on a thread and gives the world a simulated phone whose fixes are
 * checked against its true pose. Attach makes the phone and registers it as the world's AR device;
 * from then on AfterFrame feeds the camera, sets the localiser's offset if it is still due,
 * measures the error and reports changes of the locate state to the timeline. Summary condenses
 * the gathered errors and the server's counts. Before Attach, AfterFrame does nothing and a
 * tracking switch is only remembered.
 */
#include "apps/desktop/PhonePositioning.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "apps/desktop/PhoneCamera.h"
#include "apps/desktop/Timeline.h"
#include "core/GameMgr.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Text.h"
#include "ui/UIMgr.h"
#include "ui/UITipsBase.h"
#include "positioning/engine/VPASControllerInterface.h"
#include "servers/positioning/TestLocaliser.h"

namespace pel::desktop {
namespace {

/// The localiser's offset for a tracking frame placed at `mapFromTracking` in content
/// coordinates: the map frame is the content's with y pointing down.
vps_server::TrackingOffset LocaliserOffset(const Mat4& mapFromTracking) {
  // Flipping y on both sides converts both frames: a position (1, 2, 3) becomes (1, -2, 3), while
  // a pure turn about y keeps its matrix entries.
  const Mat4 y = glm::scale(Mat4(1.0f), Vec3(1, -1, 1));
  const Mat4 map = y * mapFromTracking * y;
  vps_server::TrackingOffset offset;
  offset.x = map[3].x, offset.y = map[3].y, offset.z = map[3].z;
  // For a turn about y these two entries are its sine and cosine, so 90 degrees gives atan2(1, 0).
  // Tilt is not carried over.
  offset.yawDegrees = glm::degrees(std::atan2(map[2][0], map[0][0]));
  return offset;
}

// Takes a copy because it sorts: 3, 1, 2 give 2; 1, 2, 3, 10 give 2.5; no values give 0.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

/// The tips the traveller sees now, with their texts: "; tips UISignalTips, ...".
std::string ShownTips() {
  UIMgr* ui = UIMgr::Instance();
  Transform* tips = ui ? ui->transform().Find("Canvas/UI/UITipsMgr") : nullptr;
  std::string shown;
  for (int i = 0; tips && i < tips->childCount(); ++i) {
    GameObject* tip = tips->GetChild(i)->gameObject();
    if (!tip->activeInHierarchy()) continue;
    shown += (shown.empty() ? "; tips " : ", ") + tip->name();
    // A tip without this component, or with an empty text, is listed by its name alone.
    const UITipsBase* base = tip->GetComponent<UITipsBase>();
    const Text* content = base ? base->m_ContentText.Get() : nullptr;
    if (content && !content->text.empty()) shown += " \"" + content->text + "\"";
  }
  return shown;
}

}  // namespace

bool InProcessVps::Start(const std::array<int, 3>& ports, const std::string& visualMaps, std::string& error) {
  vps_server::VpsOptions options;
  options.port = ports[0], options.mapIdPort = ports[1], options.logPort = ports[2];
  if (!visualMaps.empty()) {
    options.localiserKind = vps_server::LocaliserKind::Visual;
    options.mapsFolder = visualMaps;
  }
  server_ = std::make_unique<vps_server::VpsServer>(options);
  // The thread starts only after the server has, so a failed start leaves nothing to join.
  if (!server_->Start(error)) return false;
  thread_ = std::thread([this] { server_->Run(); });
  return true;
}

InProcessVps::~InProcessVps() {
  if (!server_) return;
  // Stop comes first, since join waits for Run to return. A thread still joinable when destroyed
  // would end the program.
  server_->Stop();
  if (thread_.joinable()) thread_.join();
}

PhonePositioning::PhonePositioning(World& world, Timeline& timeline, vps_server::VpsServer* localServer,
                                   const std::string& localiser, std::optional<vps_server::TrackingOffset> offset,
                                   PhoneCamera* camera, SimulatedARDeviceOptions phone)
    : world_(world),
      timeline_(timeline),
      server_(localServer),
      localiser_(localServer ? localiser : "external"),
      camera_(camera),
      phone_(std::move(phone)) {
  // The visual localiser needs no offset: it answers from the pixels.
  offsetSet_ = localiser_ != "test";
  // A given offset goes to the test localiser now; without one, offsetSet_ stays false and
  // OffsetAtStart sets it later. With no local server the name is "external", so no offset is due.
  if (!server_ || !offset || offsetSet_) return;
  server_->localiser().SetOffset(*offset);
  offsetSet_ = true;
}

void PhonePositioning::OffsetAtStart() {
  if (!server_ || offsetSet_ || device_->sessionState() != ARFrameworkDevice::kSessionTracking) return;
  // Once, as a phone's tracking starts: the drift that follows is the phone's to be corrected for.
  const vps_server::TrackingOffset offset = LocaliserOffset(device_->mapFromTracking());
  server_->localiser().SetOffset(offset);
  offsetSet_ = true;
  char text[128];
  std::snprintf(text, sizeof text, "the test localiser's offset: (%.2f, %.2f, %.2f), %.1f degrees", offset.x, offset.y,
                offset.z, offset.yawDegrees);
  timeline_.Add(text);
}

PhonePositioning::~PhonePositioning() {
  // The world holds plain pointers to the device, so they are reset before it is destroyed, but
  // only while the framework device is still this one.
  if (device_ && ARDevices::Of(world_).framework == device_.get()) ARDevices::Of(world_) = ARDevices(world_);
}

void PhonePositioning::Attach(std::function<ARPose()> truth) {
  // A second call keeps the first phone and the pose source it was given.
  if (device_) return;
  device_ = std::make_unique<SimulatedARDevice>(world_, std::move(truth), phone_);
  // Passes on a switch made before the phone existed.
  device_->SetTracking(tracking_);
  ARDevices& devices = ARDevices::Of(world_);
  devices.framework = device_.get();
  devices.engine = device_.get();
  if (!camera_) {
    timeline_.Add("the phone's AR tracking starts; its camera shows a synthetic pattern (no renderer)");
    return;
  }
  camera_->Serve(*device_);
  timeline_.Add("the phone's AR tracking starts; its camera sees the floor model");
}

void PhonePositioning::SetTracking(bool on) {
  tracking_ = on;
  if (device_) device_->SetTracking(on);
}

void PhonePositioning::AfterFrame() {
  if (!device_) return;
  if (camera_) camera_->AfterFrame(*device_, device_->truePose());
  OffsetAtStart();
  auto* facade = GameObject::FindObjectOfType<VPASControllerInterface>();
  Camera* content = Camera::main();
  // One error is kept for each frame with a tracked position, not for each fix, so the median and
  // maximum cover the drift between fixes too.
  if (facade && content && tracking_ && facade->GetVPASTrackStatus()) {
    const double error = glm::length(content->transform().position() - device_->truePose().position);
    errors_.push_back(error);
    if (!summary_.located) {
      summary_.located = true;
      summary_.firstFixSeconds = world_.time().time();
      char text[96];
      std::snprintf(text, sizeof text, "located (position error %.1f cm)", error * 100);
      timeline_.Add(text);
    }
  }
  const GameMgr* game = GameMgr::Instance();
  const int signal = game ? game->signalIndex : 0;
  // Before the first location the signal is not told, yet lastSignal_ still follows it, so earlier
  // rises are not reported afterwards.
  if (game && summary_.located) TellLocateState(*game);
  lastSignal_ = signal;
  summary_.signalMax = std::max(summary_.signalMax, signal);
}

// Compares the game's state with that of the previous call. It is called only once located is set,
// which happens after an error has been pushed, so errors_.back() is valid.
void PhonePositioning::TellLocateState(const GameMgr& game) {
  char text[128];
  const double silent = world_.time().time() - game.m_locateTime;
  // The first location gets no line here: lost_ is still false then, and AfterFrame has its own
  // message for it.
  if (!game.m_hasLocated && wasLocated_) {
    std::snprintf(text, sizeof text, "location lost (no fix for %.1f s)", silent);
    timeline_.Add(text + ShownTips());
  } else if (game.m_hasLocated && !wasLocated_ && lost_) {
    std::snprintf(text, sizeof text, "located again (position error %.1f cm)", errors_.empty() ? 0 : errors_.back() * 100);
    timeline_.Add(text);
  }
  // A jump from 1 to 3 gives one line, "signal 3". A fall while no location is held is left out,
  // as the loss has a line of its own.
  if (game.signalIndex > lastSignal_) {
    std::snprintf(text, sizeof text, "signal %d (position error %.1f cm)", game.signalIndex, errors_.back() * 100);
    timeline_.Add(text);
  } else if (game.signalIndex < lastSignal_ && game.m_hasLocated) {
    std::snprintf(text, sizeof text, "signal %d (no fix for %.1f s)", game.signalIndex, silent);
    timeline_.Add(text + ShownTips());
  }
  // Stays true once set. It needs the previous value of wasLocated_, so it must come before the
  // next line.
  lost_ = lost_ || (wasLocated_ && !game.m_hasLocated);
  wasLocated_ = game.m_hasLocated;
}

// Fills in a copy, so it can be asked for during a run. Without a local server, fixes and
// notPositioned stay 0; without errors, so do the median and maximum.
LocateSummary PhonePositioning::Summary() const {
  LocateSummary summary = summary_;
  summary.positionErrorMedianMetres = Median(errors_);
  if (!errors_.empty()) summary.positionErrorMaxMetres = *std::max_element(errors_.begin(), errors_.end());
  summary.localiser = localiser_;
  if (server_) {
    const vps_server::FrameCounts answered = server_->answered();
    summary.fixes = answered.positioned;
    summary.notPositioned = answered.notPositioned;
  }
  return summary;
}

}  // namespace pel::desktop
