// The module located on the floor while its pelorin-vps (a process of its own, on free ports,
// mostly behind a fault proxy) turns slow, loses answers, answers garbage, is killed and started
// again, or is stopped and resumed: nothing crashes, the content camera never leaves the phone
// (the phone stands still, so any jump is a fault), the signal falls while no fix comes and climbs
// again once the server answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <random>

#include "tests/support/ChildProcess.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/RunDir.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using Json = nlohmann::json;

// The test localiser places the phone's tracking frame where the phone starts, at the entrance.
const char* kOffset = "0,-1.55,-9,0";
const char* kFrameCalls[] = {"/trackframe", "/getlocation"};

/// The figure after "no fix for " in a timeline line, or -1.
double NoFixSeconds(const std::string& line) {
  const size_t at = line.find("no fix for ");
  return at == std::string::npos ? -1 : std::stod(line.substr(at + 11));
}

int PortOf(const test::FaultProxy& proxy) { return std::stoi(proxy.base().substr(proxy.base().rfind(':') + 1)); }

bool Has(const std::string& line, const char* text) { return line.find(text) != std::string::npos; }

/// Answers turned to garbage: the first `flipped` with a few of their bytes flipped (which can
/// still read as answers, their numbers gone wild), the rest bytes of noise as long as they.
std::function<std::string(const std::string&)> Garble(int flipped) {
  auto random = std::make_shared<std::mt19937>(11);
  auto count = std::make_shared<int>(0);
  return [random, count, flipped](const std::string& answer) {
    std::string garbage = answer;
    if (garbage.empty()) return garbage;
    std::uniform_int_distribution<size_t> at(0, garbage.size() - 1);
    if ((*count)++ < flipped) {
      for (int i = 0; i < 8; ++i) garbage[at(*random)] ^= static_cast<char>(0x5a);
    } else {
      for (char& c : garbage) c = static_cast<char>((*random)());
    }
    return garbage;
  };
}

class LocateFaultsRunTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = test::MakeTempDir("pelorin-locate-faults"); }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  /// pelorin-vps on free ports the first time, on the same ones after.
  std::unique_ptr<test::ChildProcess> StartVps() {
    std::vector<std::string> args = {"--offset", kOffset};
    const char* names[] = {"--port", "--map-id-port", "--log-port"};
    for (int i = 0; i < 3; ++i) {
      args.push_back(names[i]);
      args.push_back(std::to_string(ports_.size() == 3 ? ports_[static_cast<size_t>(i)] : 0));
    }
    auto vps = std::make_unique<test::ChildProcess>(PELORIN_VPS_BIN, args);
    // "pelorin-vps listening on http://127.0.0.1:P http://127.0.0.1:M http://127.0.0.1:L"
    std::string first;
    if (!vps->ReadLine(first)) ADD_FAILURE() << vps->Errors();
    if (ports_.empty()) {
      for (size_t at = first.find("127.0.0.1:"); at != std::string::npos; at = first.find("127.0.0.1:", at + 1)) {
        ports_.push_back(std::stoi(first.substr(at + 10)));
      }
    }
    EXPECT_EQ(ports_.size(), 3u) << first;
    return vps;
  }

  /// A run standing at the entrance for `seconds` once loaded, against `sessionPort` (the
  /// server's or a proxy's) and the server's other two ports; `onLine` sees each timeline line as
  /// it comes. The exit status.
  int Run(int sessionPort, const std::function<void(const std::string&)>& onLine = {}, int seconds = 60) {
    lines_.clear();
    std::ofstream(dir_ / "stand.json") << R"([{"wait": )" << seconds << "}]";
    const std::string ports =
        std::to_string(sessionPort) + "," + std::to_string(ports_.at(1)) + "," + std::to_string(ports_.at(2));
    test::ChildProcess desktop(PELORIN_DESKTOP_BIN,
                               test::WithRunDir({"--fast", "--port", "0", "--vps", "127.0.0.1", "--vps-ports", ports,
                                                 "--scenario", (dir_ / "stand.json").string(), "--seconds", "300",
                                                 "--report", (dir_ / "report.json").string()},
                                                dir_));
    std::string line;
    while (desktop.ReadLine(line, 120000)) {
      lines_.push_back(line);
      if (onLine) onLine(line);
    }
    const int status = desktop.Wait(10000);
    errors_ = desktop.Errors();
    return status;
  }

  Json Report() const { return Json::parse(std::ifstream(dir_ / "report.json")); }
  /// The lines of the signal and the location from the first that holds `from` on.
  std::vector<std::string> LocateLinesFrom(const char* from) const {
    std::vector<std::string> found;
    for (const std::string& l : lines_) {
      if (found.empty() && !Has(l, from)) continue;
      if (Has(l, "signal") || Has(l, "located") || Has(l, "location lost")) found.push_back(l);
    }
    return found;
  }
  /// The run's lines of the signal and the location, for a failure's message.
  std::string LocateText() const {
    std::string text;
    for (const std::string& l : LocateLinesFrom("")) text += l + "\n";
    return text;
  }
  /// The run stood located and its content camera stayed on the phone throughout.
  void ExpectStillOnThePhone() const {
    const Json report = Report();
    EXPECT_EQ(report["located"], true);
    EXPECT_LT(report["positionErrorMaxMetres"].get<double>(), 0.1) << "no jump from where the phone stands";
    EXPECT_EQ(report["signalIndex"], 3) << "located at level 3 again by the end";
  }

  std::filesystem::path dir_;
  std::vector<int> ports_;
  std::vector<std::string> lines_;
  std::string errors_;
};

TEST_F(LocateFaultsRunTest, WhileTheServerIsSlowOrStoppedTheSignalFallsAndItClimbsAgainWhenItAnswers) {
  struct Case {
    const char* what;
    std::function<void(test::FaultProxy&, test::ChildProcess&)> begin, end;
  };
  // Uploads end after 2 s, so a server taking 2 s a frame never positions one in time.
  const Case cases[] = {
      {"2 s a frame",
       [](test::FaultProxy& proxy, test::ChildProcess&) {
         for (const char* call : kFrameCalls) proxy.Add(call, {.delaySeconds = 2});
       },
       [](test::FaultProxy& proxy, test::ChildProcess&) {
         for (const char* call : kFrameCalls) proxy.Remove(call);
       }},
      {"stopped and resumed", [](test::FaultProxy&, test::ChildProcess& vps) { vps.Signal(SIGSTOP); },
       [](test::FaultProxy&, test::ChildProcess& vps) { vps.Signal(SIGCONT); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ports_.clear();
    std::unique_ptr<test::ChildProcess> vps = StartVps();
    test::FaultProxy proxy;
    proxy.SetServer("http://127.0.0.1:" + std::to_string(ports_[0]));
    proxy.Add("/createsession_poi_map", {});  // passes, counted
    bool begun = false, ended = false;
    const int status = Run(PortOf(proxy), [&](const std::string& line) {
      if (!begun && Has(line, "signal 3 (position error")) c.begin(proxy, *vps), begun = true;
      if (begun && !ended && Has(line, "signal 2 (no fix for")) c.end(proxy, *vps), ended = true;
    });
    ASSERT_EQ(status, 0) << "an exit, not a crash: " << errors_;
    ASSERT_TRUE(ended) << LocateText();
    const std::vector<std::string> after = LocateLinesFrom("signal 2 (no fix for");
    ASSERT_GE(after.size(), 2u);
    EXPECT_NEAR(NoFixSeconds(after[0]), 10.0, 0.1) << after[0];
    EXPECT_TRUE(Has(after[1], "signal 3 (position error")) << after[1];
    ExpectStillOnThePhone();
    EXPECT_EQ(proxy.Hits("/createsession_poi_map"), 1) << "the server kept the session";
    vps->Signal(SIGTERM);
    EXPECT_EQ(vps->Wait(5000), 0) << "the server ends as asked after the faults";
  }
}

TEST_F(LocateFaultsRunTest, AServerLosingAThirdOfItsAnswersKeepsThePhoneLocated) {
  std::unique_ptr<test::ChildProcess> vps = StartVps();
  test::FaultProxy proxy;
  proxy.SetServer("http://127.0.0.1:" + std::to_string(ports_[0]));
  // The server positions the frame; its answer is cut off before its first byte.
  for (const char* call : kFrameCalls) proxy.Add(call, {.cutAfter = 0, .share = 0.3});
  ASSERT_EQ(Run(PortOf(proxy)), 0) << errors_;
  EXPECT_GT(proxy.Hits("/trackframe") + proxy.Hits("/getlocation"), 10) << "answers were lost";
  ExpectStillOnThePhone();
  for (const std::string& line : lines_) EXPECT_FALSE(Has(line, "no fix for")) << line;
}

TEST_F(LocateFaultsRunTest, GarbageForAnswersIsNoFixAndTheLocationIsLostAndFoundAgain) {
  std::unique_ptr<test::ChildProcess> vps = StartVps();
  test::FaultProxy proxy;
  proxy.SetServer("http://127.0.0.1:" + std::to_string(ports_[0]));
  bool begun = false, ended = false;
  int garbled = 0;
  // 30 damaged answers, then noise till the location is lost.
  const int status = Run(PortOf(proxy), [&](const std::string& line) {
    if (!begun && Has(line, "signal 3 (position error")) {
      for (const char* call : kFrameCalls) proxy.Add(call, {.rewrite = Garble(30)});
      begun = true;
    }
    if (begun && !ended && Has(line, "location lost")) {
      for (const char* call : kFrameCalls) garbled += proxy.Hits(call), proxy.Remove(call);
      ended = true;
    }
  }, 100);
  ASSERT_EQ(status, 0) << "an exit, not a crash: " << errors_;
  ASSERT_TRUE(ended) << LocateText();
  // The damaged answers may let the signal fall and climb; the noise lets it fall to the loss.
  const std::vector<std::string> all = LocateLinesFrom("");
  const auto lost = std::find_if(all.begin(), all.end(), [](const std::string& l) { return Has(l, "location lost"); });
  ASSERT_TRUE(lost - all.begin() >= 3 && all.end() - lost >= 2) << LocateText();
  const char* steps[] = {"signal 2 (no fix for", "signal 1 (no fix for", "signal 0 (no fix for", "location lost (no fix for"};
  for (int i = 0; i < 4; ++i) {
    const std::string& line = *(lost - 3 + i);
    EXPECT_TRUE(Has(line, steps[i])) << line;
    EXPECT_NEAR(NoFixSeconds(line), 10.0 * (i + 1), 0.1) << line;
  }
  EXPECT_TRUE(Has(*(lost + 1), "located again")) << *(lost + 1);
  EXPECT_GT(garbled, 30) << "damaged answers, then noise";
  ExpectStillOnThePhone();
}

TEST_F(LocateFaultsRunTest, AServerKilledAndStartedAgainIsAskedForANewSessionBeforeTheLocationIsLost) {
  auto vps = StartVps();
  bool killed = false, back = false;
  const int status = Run(ports_[0], [&](const std::string& line) {
    if (!killed && Has(line, "signal 3 (position error")) {
      vps->Signal(SIGKILL);
      vps->Wait();
      killed = true;
    }
    // The server started again knows no session: what it positions is a session opened anew.
    if (killed && !back && Has(line, "signal 2 (no fix for")) vps = StartVps(), back = true;
  });
  ASSERT_EQ(status, 0) << "an exit, not a crash: " << errors_;
  ASSERT_TRUE(back) << LocateText();
  const std::vector<std::string> after = LocateLinesFrom("signal 2 (no fix for");
  ASSERT_GE(after.size(), 2u);
  EXPECT_TRUE(Has(after[1], "signal 3 (position error")) << after[1];
  for (const std::string& line : lines_) EXPECT_FALSE(Has(line, "location lost")) << line;
  ExpectStillOnThePhone();
  vps->Signal(SIGTERM);
  EXPECT_EQ(vps->Wait(5000), 0);
}

}  // namespace
}  // namespace pel
