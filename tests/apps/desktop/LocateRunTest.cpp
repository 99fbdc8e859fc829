// pelorin-desktop locating the simulated phone with the positioning engine against pelorin-vps.
#include <signal.h>
#include <gmock/gmock.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include <thread>

#include "engine/assets/GrayPng.h"
#include "engine/assets/ImageConversion.h"
#include "servers/positioning/VpsServer.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Loopback.h"
#include "tests/support/RunDir.h"
#include "tests/support/TestWorld.h"
#include "vpas.pb.h"
#include "vpasplugin/vpasplugin.h"

namespace pel {
namespace {

using Json = nlohmann::json;
using ::testing::Contains;
using ::testing::HasSubstr;

/// pelorin-vps in this process on free ports at `bind`, so a test sees what it received.
class ServedVps {
 public:
  // Port 0 lets the system pick, so servers in tests running side by side don't collide. Start
  // comes before the thread that calls Run, so a failure is reported from the constructor and the
  // chosen ports can be read as soon as it returns.
  explicit ServedVps(const std::string& bind) {
    vps_server::VpsOptions options;
    options.bind = bind;
    options.port = options.mapIdPort = options.logPort = 0;
    server_ = std::make_unique<vps_server::VpsServer>(options);
    std::string error;
    if (!server_->Start(error)) ADD_FAILURE() << "pelorin-vps did not start: " << error;
    thread_ = std::thread([this] { server_->Run(); });
  }
  // Stop must come first: join waits for Run to return, and destroying a thread that is still
  // joinable would end the whole test program.
  ~ServedVps() {
    server_->Stop();
    thread_.join();
  }
  vps_server::VpsServer& server() { return *server_; }
  // Builds the value of --vps-ports in its fixed order: session, map-id, log. The session port is
  // the caller's to give, so a test can send session requests to a port that doesn't serve them.
  std::string Ports(int session) const {
    return std::to_string(session) + "," + std::to_string(server_->mapIdPort()) + "," + std::to_string(server_->logPort());
  }
  // Filters by exact path and returns copies, so the result stays valid whatever the server
  // receives afterwards.
  std::vector<vps_server::ReceivedRequest> At(const std::string& path) const {
    std::vector<vps_server::ReceivedRequest> found;
    for (const auto& r : server_->received()) {
      if (r.path == path) found.push_back(r);
    }
    return found;
  }

 private:
  std::unique_ptr<vps_server::VpsServer> server_;
  std::thread thread_;
};

// Each test gets a directory of its own, removed afterwards. Runs within one test share it and
// write the same report.json, so a run's report has to be checked before the next run that writes
// one.
class LocateRunTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("pelorin-locate-test"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Runs the desktop to its end and returns the exit status. `lines` is appended to while `errors`
  // is replaced, so after a second run with the same vector a search of `lines` also sees the
  // first run's output.
  int Run(std::vector<std::string> args, std::vector<std::string>& lines, std::string& errors) {
    test::ChildProcess desktop(PELORIN_DESKTOP_BIN, test::WithRunDir(args, dir_));
    std::string line;
    while (desktop.ReadLine(line, 120000)) lines.push_back(line);
    const int status = desktop.Wait(10000);
    errors = desktop.Errors();
    return status;
  }
  Json Report() const { return Json::parse(std::ifstream(dir_ / "report.json")); }
  std::string ReportPath() const { return (dir_ / "report.json").string(); }

  std::filesystem::path dir_;
};

TEST_F(LocateRunTest, TheModuleLocatesItselfOnTheSampleFloor) {
  std::vector<std::string> lines;
  std::string errors;
  ASSERT_EQ(Run({"--fast", "--until", "located", "--report", ReportPath()}, lines, errors), 0) << errors;
  const Json report = Report();
  EXPECT_EQ(report["located"], true);
  EXPECT_GT(report["firstFixSeconds"].get<double>(), 0);
  EXPECT_GE(report["signalMax"].get<int>(), 1);
  EXPECT_GE(report["fixes"].get<int>(), 1) << "pelorin-vps positioned a frame";
  EXPECT_LT(report["positionErrorMedianMetres"].get<double>(), 0.10);
  EXPECT_THAT(lines, Contains(HasSubstr("located (position error")));

  ASSERT_EQ(Run({"--fast", "--positioning", "simulated", "--until", "located", "--report", ReportPath()}, lines, errors), 0)
      << errors;
  EXPECT_EQ(Report()["located"], true) << "the first simulated fix ends the run";
  // Exactly one, where the run above accepts one or more: this run ends on its first fix, so a
  // second would mean it went on too long.
  EXPECT_EQ(Report()["fixes"], 1);
}

TEST_F(LocateRunTest, WalkingTheHallTheFixesFollowThePhoneAndTheSignalClimbs) {
  std::vector<std::string> lines;
  std::string errors;
  ASSERT_EQ(Run({"--fast", "--scenario", std::string(PELORIN_SCENARIOS) + "/locate-walk.json", "--report", ReportPath()},
                lines, errors), 0)
      << errors;
  const Json report = Report();
  EXPECT_EQ(report["located"], true);
  EXPECT_EQ(report["signalMax"], 3);
  EXPECT_EQ(report["signalIndex"], 3) << "still located at the end of the walk";
  EXPECT_LT(report["positionErrorMedianMetres"].get<double>(), 0.25) << "the tracking drifts; the fixes pull it back";
  EXPECT_THAT(lines, Contains(HasSubstr("signal 3 (position error")));
}

TEST_F(LocateRunTest, APhoneOnARecordedWalkIsFollowed) {
  std::vector<std::string> lines;
  std::string errors;
  ASSERT_EQ(Run({"--fast", "--walk", std::string(PELORIN_SCENARIOS) + "/walks/hall-north-east.txt", "--seconds", "8",
                 "--report", ReportPath()},
                lines, errors), 0)
      << errors;
  const Json report = Report();
  EXPECT_EQ(report["located"], true);
  EXPECT_EQ(report["signalMax"], 3);
  EXPECT_LT(report["positionErrorMedianMetres"].get<double>(), 0.25);
  // A walk file that doesn't exist must end the run with a failure and a message, not leave the
  // phone standing still. No report is asked for, so the one from the run above is not read again.
  ASSERT_NE(Run({"--walk", (dir_ / "none.txt").string()}, lines, errors), 0);
  EXPECT_THAT(errors, HasSubstr("cannot read"));
}

TEST_F(LocateRunTest, AnotherPositioningServerIsUsedWithoutStartingOne) {
  test::ChildProcess vps(PELORIN_VPS_BIN, test::kVpsFreePorts);
  std::string first;
  // The server's first line names its ports, which the desktop needs on its command line, so it is
  // read before the run starts.
  ASSERT_TRUE(vps.ReadLine(first)) << vps.Errors();
  const std::string ports = test::VpsPortsOf(first);
  std::vector<std::string> lines;
  std::string errors;
  ASSERT_EQ(Run({"--fast", "--vps", "127.0.0.1", "--vps-ports", ports, "--until", "located", "--report", ReportPath()},
                lines, errors),
            0)
      << errors;
  EXPECT_EQ(Report()["located"], true);
  EXPECT_EQ(Report()["fixes"], 0) << "only an in-process server is counted";
  // The session port is the part before the first comma: "5000,5001,5002" gives 5000.
  EXPECT_THAT(lines, Contains(HasSubstr("positioning http://127.0.0.1:" + ports.substr(0, ports.find(',')))));
}

TEST_F(LocateRunTest, EveryAddressFollowsTheSettingsToAServerOnAnotherLoopbackAddress) {
  ServedVps vps("127.0.0.2");
  std::vector<std::string> lines;
  std::string errors;
  ASSERT_EQ(Run({"--fast", "--port", "0", "--vps", "127.0.0.2", "--vps-ports", vps.Ports(vps.server().port()), "--until",
                 "located", "--report", ReportPath()},
                lines, errors), 0)
      << errors;
  EXPECT_EQ(Report()["located"], true);
  EXPECT_EQ(vps.At("/ar-vps-ui/createsession_poi_map").size(), 1u);
  EXPECT_GE(vps.At("/ar-vps-ui/getlocation").size(), 1u) << "the location request after the map-id session";
  EXPECT_THAT(lines, Contains(HasSubstr("positioning http://127.0.0.2:" + std::to_string(vps.server().port()))));

  // Sessions asked of the map-id lookup's port are refused: the error report goes to the
  // log collector on 127.0.0.2.
  const int lookup = vps.server().mapIdPort();
  std::ofstream(dir_ / "wait.json") << R"([{"wait": 2}])";
  // The lookup port is given twice, once in the session's place and once in its own. No session
  // can open, so the run is ended by a two second scenario and not by "--until located", which
  // would not come about.
  ASSERT_EQ(Run({"--fast", "--port", "0", "--vps", "127.0.0.2", "--vps-ports", vps.Ports(lookup), "--scenario",
                 (dir_ / "wait.json").string()},
                lines, errors), 0)
      << errors;
  const auto reports = vps.At("/ar-client/log_collector");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].status, 200);
  EXPECT_THAT(reports[0].body, HasSubstr("err_code=10009"));
  EXPECT_THAT(reports[0].body, HasSubstr("err_msg=NOSESSION"));
}

/// Mean absolute difference of `sent` (the upright frame) and the scan's landscape frame turned
/// a quarter clockwise, on every fourth pixel.
double Difference(const Texture& sent, const GrayPicture& scan) {
  const uint8_t* turned = nullptr;
  std::vector<uint8_t> landscape(scan.samples.begin(), scan.samples.end());
  turned = rotate_image(landscape.data(), scan.width, scan.height, 90);
  // 1e9 marks pictures that can't be compared; a real mean of byte differences is at most 255. The
  // size check also makes the indexing below valid, since the turned scan is scan.height wide, the
  // same as `sent`.
  if (!turned || sent.width != scan.height || sent.height != scan.width) return 1e9;
  double sum = 0;
  int n = 0;
  for (int y = 0; y < sent.height; y += 4) {
    for (int x = 0; x < sent.width; x += 4) {
      const size_t i = static_cast<size_t>(y) * static_cast<size_t>(sent.width) + static_cast<size_t>(x);
      // The picture sent has four bytes a pixel and the scan one, so only the first byte of each
      // pixel is compared with the gray sample.
      sum += std::abs(static_cast<int>(sent.pixels[i * 4]) - static_cast<int>(turned[i]));
      ++n;
    }
  }
  return sum / n;
}

/// The view direction in the content frame (y up) of a frame sent to the server, from its
/// tracking pose (the tracking frame: y up, the camera looking along its -z), whose heading the
/// phone's tracking started at (the user's, 0) and which barely drifts in a few seconds.
glm::vec3 SentView(const pelorin::vpas::FrameRequest& request) {
  const auto& v = request.tracking_pose().values();
  // Values 6 to 8 are the camera's z axis. The view is its opposite, and z changes sign once more
  // because the content frame runs the other way along it: an axis of (0, 0, 1) gives a view of
  // (0, 0, 1).
  return glm::normalize(glm::vec3(-v[6], -v[7], v[8]));
}

/// The view direction in the content frame of a scan frame's camera.
glm::vec3 ScanView(const Json& frame) {
  const auto& m = frame["cameraToMap"];
  // Elements 8 to 10 are the third column of a column-major 4x4 matrix. This camera looks along
  // its +z and the map has y down, so only y is negated, which makes the result comparable with
  // SentView's.
  return glm::normalize(glm::vec3(m[8].get<float>(), -m[9].get<float>(), m[10].get<float>()));
}

TEST_F(LocateRunTest, TheFramesTheServerReceivesArePicturesOfTheFloorFromThePhonesTruePose) {
  ServedVps vps("127.0.0.1");
  std::vector<std::string> lines;
  std::string errors;
  // pelorin-vps keeps the pictures of its newest 8 frames (about 3 s): the walk ends on two looks
  // held briefly, so those frames show both.
  std::ofstream(dir_ / "turn.json") << R"([{"turn": [120, 10]}, {"wait": 1.5}, {"turn": [180, 10]}, {"wait": 1.5}])";
  // Sensor noise and exposure are set to 0 so that the frames sent and the frames recorded differ
  // by little more than JPEG loss; otherwise the tight limit of 3 below could not hold.
  ASSERT_EQ(Run({"--fast", "--port", "0", "--vps", "127.0.0.1", "--vps-ports", vps.Ports(vps.server().port()),
                 "--scenario", (dir_ / "turn.json").string(), "--record-scan", (dir_ / "scan").string(), "--scan-fps",
                 "2", "--sensor-noise", "0", "--sensor-exposure", "0", "--report", ReportPath()},
                lines, errors), 0)
      << errors;
  struct Shot {
    GrayPicture gray;
    glm::vec3 view;
  };
  std::vector<Shot> scan;
  const Json index = Json::parse(std::ifstream(dir_ / "scan" / "scan.json"));
  for (const auto& frame : index["frames"]) {
    std::ifstream file(dir_ / "scan" / frame["gray"].get<std::string>(), std::ios::binary);
    scan.push_back({*DecodeGrayPNG(std::string(std::istreambuf_iterator<char>(file), {})), ScanView(frame)});
  }
  ASSERT_GT(scan.size(), 20u);
  std::vector<pelorin::vpas::FrameRequest> sent;
  for (const auto& r : vps.At("/ar-vps-ui/getlocation")) {
    // Only the newest requests still carry their pictures; the older ones are listed with an empty
    // body and have nothing to compare.
    if (r.body.empty()) continue;
    pelorin::vpas::LocationRequest request;
    ASSERT_TRUE(request.ParseFromString(r.body));
    sent.push_back(request.frame());
  }
  for (const auto& r : vps.At("/ar-vps-ui/trackframe")) {
    if (r.body.empty()) continue;
    // A trackframe body is the frame message itself, whereas getlocation wraps its frame in a
    // LocationRequest, hence the two ways of parsing.
    sent.push_back({});
    ASSERT_TRUE(sent.back().ParseFromString(r.body));
  }
  // Each frame sent while the phone looked where a scan frame looked (the scan keeps 2 a second,
  // so frames sent while turning fall between them) is that frame, turned upright, as JPEG.
  std::vector<glm::vec3> compared;
  for (const auto& request : sent) {
    std::shared_ptr<Texture> picture = DecodeImage(request.jpeg());
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 720) << "the engine turned the landscape frame upright";
    // `same` is the best match among scan frames within half a degree of this view, and `other`
    // the worst match among all of them. If `same` keeps its 1e9, no scan frame looked that way
    // and the request is skipped.
    double same = 1e9, other = 0;
    for (const Shot& shot : scan) {
      const double d = Difference(*picture, shot.gray);
      if (glm::dot(shot.view, SentView(request)) > std::cos(glm::radians(0.5f))) same = std::min(same, d);
      other = std::max(other, d);
    }
    if (same > 1e8) continue;
    compared.push_back(SentView(request));
    EXPECT_LT(same, 3) << "the renderer's frame of the floor from the phone's true pose";
    // Guards the measure itself: if the pictures were all alike, a small `same` would prove
    // nothing.
    EXPECT_GT(other, 15) << "frames from other poses look otherwise";
  }
  ASSERT_GE(compared.size(), 2u);
  // The first and last views compared must be more than 30 degrees apart, a dot product below
  // about 0.866, so matches from a single look don't satisfy the test.
  EXPECT_LT(glm::dot(compared.front(), compared.back()), std::cos(glm::radians(30.0f))) << "two looks compared";
}

TEST_F(LocateRunTest, AnAnswerFarOffTheFloorIsNotTakenAsAFixAndOneOnItIs) {
  std::ofstream(dir_ / "wait.json") << R"([{"wait": 5}])";
  struct Case {
    const char* offset;
    bool located;
  };
  // The phone's tracking starts at the entrance, (0, 1.55, -9) with y down in the map.
  for (const Case& c : {Case{"148,-1.55,-9,0", false}, Case{"1,-1.55,-9,0", true}}) {
    std::vector<std::string> lines;
    std::string errors;
    // A fixed wait ends both runs, since the first case is expected never to be located.
    ASSERT_EQ(Run({"--fast", "--port", "0", "--vps-port", "auto", "--offset", c.offset, "--scenario",
                   (dir_ / "wait.json").string(), "--report", ReportPath()},
                  lines, errors), 0)
        << errors;
    EXPECT_EQ(Report()["located"], c.located) << c.offset;
    EXPECT_EQ(Report()["signalMax"].get<int>() > 0, c.located) << c.offset;
  }
}

/// The time of a timeline line ("[   12.34 s] ..."), or -1.
double LineSeconds(const std::string& line) {
  const size_t open = line.find('['), unit = line.find(" s]");
  // For "[   12.34 s] ..." the unit is found at index 9, so the eight characters from index 1 are
  // taken; stod skips the leading spaces and gives 12.34.
  return open == 0 && unit != std::string::npos ? std::stod(line.substr(1, unit - 1)) : -1;
}

/// The figure after "no fix for " in a timeline line.
double NoFixSeconds(const std::string& line) {
  const size_t at = line.find("no fix for ");
  // The phrase is 11 characters long, so parsing starts at the figure, and stod stops by itself at
  // the text behind it.
  return at == std::string::npos ? -1 : std::stod(line.substr(at + 11));
}

TEST_F(LocateRunTest, WhenTheServerGoesTheLocationDecaysAndIsLostAndItComesBackWithTheServer) {
  // Its test localiser places the phone's tracking frame where the phone starts, at the entrance.
  const std::vector<std::string> ports0 = {"--port", "0", "--map-id-port", "0", "--log-port", "0", "--offset", "0,-1.55,-9,0"};
  auto vps = std::make_unique<test::ChildProcess>(PELORIN_VPS_BIN, ports0);
  std::string first;
  ASSERT_TRUE(vps->ReadLine(first)) << vps->Errors();
  // "pelorin-vps listening on http://127.0.0.1:P http://127.0.0.1:M http://127.0.0.1:L"
  std::vector<int> ports;
  // Each address prefix is 10 characters long and its port follows directly. Searching on from at
  // + 1 finds the next one, so the ports are collected in the printed order.
  for (size_t at = first.find("127.0.0.1:"); at != std::string::npos; at = first.find("127.0.0.1:", at + 1)) {
    ports.push_back(std::stoi(first.substr(at + 10)));
  }
  ASSERT_EQ(ports.size(), 3u) << first;
  // The desktop is told the ports once, at its start, so the server that comes back has to take
  // the very same ones.
  const std::vector<std::string> same = {"--port", std::to_string(ports[0]), "--map-id-port", std::to_string(ports[1]),
                                         "--log-port", std::to_string(ports[2]), "--offset", "0,-1.55,-9,0"};
  std::ofstream(dir_ / "stay.json") << R"([{"wait": 11}, {"locate": true}, {"wait": 60}])";
  const std::vector<std::string> args = {"--fast", "--port", "0", "--vps", "127.0.0.1", "--vps-ports",
                                         same[1] + "," + same[3] + "," + same[5], "--scenario",
                                         (dir_ / "stay.json").string(), "--seconds", "300", "--report", ReportPath()};
  // Started directly and not through Run, because the test has to kill and restart the server
  // while the timeline is still coming in.
  test::ChildProcess desktop(PELORIN_DESKTOP_BIN, test::WithRunDir(args, dir_));
  std::vector<std::string> lines;
  std::string line;
  // Holds the time of the kill and, while negative, also says that it hasn't happened yet, so the
  // server is killed once.
  double killed = -1;
  while (desktop.ReadLine(line, 120000)) {
    lines.push_back(line);
    // Once the phone stands located at level 3, about 20 s in, the server goes; it comes back
    // once the location is lost.
    if (killed < 0 && line.find("step 2/3") != std::string::npos) {
      vps->Signal(SIGKILL);
      // Waiting for the killed process makes sure it has ended and let go of its ports before a
      // new server asks for them.
      vps->Wait();
      killed = LineSeconds(line);
    }
    if (vps && line.find("location lost") != std::string::npos) {
      vps = std::make_unique<test::ChildProcess>(PELORIN_VPS_BIN, same);
      // The first line is read so that the test goes on only once the new server reports its
      // addresses.
      ASSERT_TRUE(vps->ReadLine(first)) << vps->Errors();
    }
  }
  ASSERT_EQ(desktop.Wait(10000), 0) << desktop.Errors();
  ASSERT_GT(killed, 0);
  std::vector<std::string> after;
  for (const std::string& l : lines) {
    if (LineSeconds(l) >= killed && (l.find("signal") != std::string::npos || l.find("located") != std::string::npos ||
                                     l.find("location lost") != std::string::npos)) {
      after.push_back(l);
    }
  }
  // Five lines are indexed below: three falls of the signal, the loss, and the location found
  // again. Stopping here keeps a shorter list from being read past its end.
  ASSERT_GE(after.size(), 5u) << ::testing::PrintToString(lines);
  const char* steps[] = {"signal 2 (no fix for", "signal 1 (no fix for", "signal 0 (no fix for", "location lost (no fix for"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_THAT(after[static_cast<size_t>(i)], HasSubstr(steps[i]));
    // One level is lost for every 10 s without a fix: signal 2 at 10 s, 1 at 20 s, 0 at 30 s, and
    // the location itself at 40 s.
    EXPECT_NEAR(NoFixSeconds(after[static_cast<size_t>(i)]), 10.0 * (i + 1), 0.1) << after[static_cast<size_t>(i)];
  }
  EXPECT_THAT(after[2], HasSubstr("UISignalTips"));
  EXPECT_THAT(after[3], HasSubstr("信号丢失了，请重新扫描一下周边环境"));
  EXPECT_THAT(after[4], HasSubstr("located again"));
  EXPECT_EQ(Report()["signalIndex"], 3) << "located at level 3 again by the end";
}

TEST_F(LocateRunTest, ATakenPositioningPortIsOneLineAndAFailure) {
  // The held port stands in the map-id place while the other two are free, so it is the one reason
  // for the server not to start, and the message must still name all three.
  test::HeldPort held;
  const std::string session = std::to_string(test::FreePort());
  const std::string log = std::to_string(test::FreePort());
  const std::string ports = session + "," + std::to_string(held.port()) + "," + log;
  std::vector<std::string> lines;
  std::string errors;
  const int status = Run({"--fast", "--until", "located", "--vps-ports", ports}, lines, errors);
  EXPECT_EQ(status, 1);
  EXPECT_THAT(errors, HasSubstr("pelorin-desktop: cannot start pelorin-vps on 127.0.0.1:" + session + ", " +
                                std::to_string(held.port()) + " and " + log + ":"));
  // Counting line ends checks that the failure is told in a single line, with nothing printed
  // before or after it.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

}  // namespace
}  // namespace pel
