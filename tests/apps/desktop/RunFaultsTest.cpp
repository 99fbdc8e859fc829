// Whole runs of the desktop runner against a backend behind a fault-injecting proxy, and on a
// download cache that cannot keep what it is given: the run goes on or says in one line why it
// cannot, never places an item twice or in part, and the cache never holds a part of a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <map>
#include <sstream>

#include "tests/support/BackendProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using ::testing::Contains;
using ::testing::HasSubstr;

struct RunOutcome {
  int status = -1;
  std::string output;
  std::string errors;
  Json report;
  std::vector<std::string> events;
};

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Count(const std::vector<std::string>& events, const std::string& part) {
  return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const std::string& e) {
    return e.find(part) != std::string::npos;
  }));
}

class RunFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir("pelorin-run-faults");
    backend_ = std::make_unique<test::BackendProcess>(dir_, PELORIN_CONTENT_DIR, 0, proxy_.base());
    ASSERT_FALSE(backend_->base().empty()) << "the backend did not start";
    proxy_.SetServer(backend_->base());
    // A data folder of the run's own, so that its download cache outlives one run.
    fs::copy(PELORIN_DATA_DIR, dir_ / "data", fs::copy_options::recursive);
    fs::remove_all(cache());
    fs::create_directories(cache());
  }
  void TearDown() override {
    backend_.reset();
    fs::remove_all(dir_);
  }
  fs::path cache() const { return dir_ / "data" / "Cache"; }
  std::vector<std::string> Arguments() const {
    return {"--fast", "--until", "loaded", "--positioning", "simulated", "--seconds", "60",
            "--backend", proxy_.base(), "--data", (dir_ / "data").string(), "--report", (dir_ / "report.json").string()};
  }
  /// A run until the floor has loaded; `wrap` runs the runner through a shell line of its own
  /// ("$@" stands for the runner and its arguments).
  RunOutcome Run(const std::string& wrap = "") {
    fs::remove(dir_ / "report.json");
    std::vector<std::string> args = Arguments();
    std::unique_ptr<test::ChildProcess> desktop;
    if (wrap.empty()) {
      desktop = std::make_unique<test::ChildProcess>(PELORIN_DESKTOP_BIN, args);
    } else {
      args.insert(args.begin(), {"-c", wrap, "run", PELORIN_DESKTOP_BIN});
      desktop = std::make_unique<test::ChildProcess>("/bin/sh", args);
    }
    RunOutcome run;
    std::string line;
    while (desktop->ReadLine(line, 120000)) run.output += line + "\n";
    run.status = desktop->Wait(10000);
    run.errors = desktop->Errors();
    if (fs::exists(dir_ / "report.json")) {
      run.report = Json::parse(std::ifstream(dir_ / "report.json"));
      for (const Json& e : run.report["timeline"]) run.events.push_back(e["event"]);
    }
    return run;
  }
  /// Nothing in the cache is a part of a download: every file is whole, none is temporary.
  void ExpectCacheWhole() const {
    for (const auto& entry : fs::directory_iterator(cache())) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(name.ends_with(".part")) << name;
      EXPECT_GT(fs::file_size(entry.path()), 0u) << name;
    }
  }

  fs::path dir_;
  test::FaultProxy proxy_;
  std::unique_ptr<test::BackendProcess> backend_;
};

TEST_F(RunFaultsTest, BackendFaultsEndTheRunWithOneLineOrLeaveItWhole) {
  using Fault = test::FaultProxy::Fault;
  auto rewriteScenes = [](std::function<void(Json&)> change) {
    return [change](const std::string& body) {
      Json answer = Json::parse(body);
      change(answer["resultData"]["sceneList"]);
      return answer.dump();
    };
  };
  struct Case {
    const char* what;
    const char* path;
    Fault fault;
    int status;
    std::string line;
    int props;
  };
  const Case cases[] = {
      {"model list 500", "/ar/queryModelListByAirport", {500, R"({"resultCode":"500"})"}, 1,
       "the backend answered HTTP 500", -1},
      {"scene list 503", "/ar/querySceneListByModel", {503, R"({"resultCode":"503"})"}, 1,
       "the backend answered HTTP 503", -1},
      {"scene list cut short", "/ar/querySceneListByModel", {0, "", nullptr, -1, 0, 40}, 1, "cannot reach the backend",
       -1},
      {"empty scene list", "/ar/querySceneListByModel", {0, "", rewriteScenes([](Json& l) { l = Json::array(); })}, 0,
       "scene list: 0 items", 0},
      {"every item twice", "/ar/querySceneListByModel",
       {0, "", rewriteScenes([](Json& l) {
          Json twice = l;
          for (const Json& item : l) twice.push_back(item);
          l = twice;
        })},
       0, "scene list:", 9},
      {"a position of the wrong type", "/ar/querySceneListByModel",
       {0, "", rewriteScenes([](Json& l) {
          for (Json& item : l) {
            if (item["sceneInfo"]["sceneDesc"] == "宝箱") item["sceneInfo"]["positionX"] = "far";
          }
        })},
       1, "the backend's scene list holds a value of the wrong type", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    proxy_.Add(c.path, c.fault);
    const RunOutcome run = Run();
    proxy_.Add(c.path, {0, "", nullptr, 0});
    EXPECT_EQ(run.status, c.status) << run.errors;
    if (c.status != 0) {
      EXPECT_THAT(run.errors, HasSubstr(c.line));
      EXPECT_NE(run.report["outcome"], "ok");
    } else {
      EXPECT_EQ(Count(run.events, c.line), 1) << run.output;
      EXPECT_EQ(run.report["placed"]["PropsRoot"], c.props) << run.output;
    }
  }
}

TEST_F(RunFaultsTest, DownloadsCutShortOrStalledAreFetchedAgainAndRefusedOnesNamedNeverCachedInPart) {
  using Fault = test::FaultProxy::Fault;
  struct Case {
    const char* what;
    const char* path;
    Fault fault;
    std::string line;
    int props;
  };
  const Case cases[] = {
      {"the floor cut short twice", "/maps/SHA_F2.pelorin", {0, "", nullptr, 2, 0, 1000},
       "download of SHA_F2.pelorin failed (the module retries)", 9},
      {"a prop cut short once", "/props/diamond.pelorin", {0, "", nullptr, 1, 0, 500},
       "download of diamond.pelorin failed (the module retries)", 9},
      {"a prop's zip damaged", "/props/diamond.pelorin",
       {0, "", [](const std::string& body) {
          std::string damaged = body;
          for (size_t i = damaged.size() / 3; i < damaged.size() / 2; ++i) damaged[i] = static_cast<char>(~damaged[i]);
          return damaged;
        }},
       "could not place 钻石 (diamond.pelorin)", 8},
      {"a prop stalled beyond the stall limit", "/props/diamond.pelorin", {0, "", nullptr, 1, 0, 0, 11},
       "download of diamond.pelorin failed (the module retries)", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(cache());
    fs::create_directories(cache());
    proxy_.Add(c.path, c.fault);
    const RunOutcome run = Run();
    proxy_.Add(c.path, {0, "", nullptr, 0});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_GE(Count(run.events, c.line), 1) << run.output;
    EXPECT_EQ(run.report["placed"]["PropsRoot"], c.props) << run.output;
    ExpectCacheWhole();
  }
}

TEST_F(RunFaultsTest, ACachedFileCutOrReplacedBetweenRunsIsFetchedAgainOnce) {
  // A run that quits empties its cache; one that is killed once loaded leaves it for the next.
  auto runAndKill = [this] {
    std::vector<std::string> args = Arguments();
    args.erase(args.begin() + 1, args.begin() + 3);
    test::ChildProcess desktop(PELORIN_DESKTOP_BIN, args);
    std::string line, output;
    while (desktop.ReadLine(line, 30000) && line.find("loaded: the loading bar is full") == std::string::npos) {
      output += line + "\n";
    }
    desktop.Signal(SIGKILL);
    desktop.Wait();
    return output;
  };
  runAndKill();
  std::map<std::string, std::string> first;
  for (const auto& entry : fs::directory_iterator(cache())) first[entry.path().filename().string()] = Read(entry.path());
  ASSERT_GE(first.size(), 5u);
  // As a run killed half-way through its writes, or a disk that filled, would have left them.
  bool cut = true;
  for (const auto& [name, bytes] : first) {
    std::ofstream(cache() / name, std::ios::binary | std::ios::trunc) << (cut ? bytes.substr(0, bytes.size() / 2) : "");
    cut = !cut;
  }
  const std::string again = runAndKill();
  EXPECT_THAT(again, HasSubstr("placed props 9/9"));
  for (const auto& [name, bytes] : first) EXPECT_TRUE(Read(cache() / name) == bytes) << name << " is whole again";
}

/// Runs the runner with its cache folder on a small tmpfs of its own (read-only, or `size` bytes),
/// or, where the machine allows no mount, under a file-size limit of 0; the cache's listing
/// after the run goes to `listing`.
std::string OnSmallDisk(const fs::path& cache, const fs::path& listing, bool readOnly, const std::string& size) {
  const std::string list = "s=$?; ls -l " + cache.string() + " > " + listing.string() + "; exit $s";
  if (std::system("unshare -m sh -c 'mount -t tmpfs tmpfs /mnt' 2>/dev/null") == 0) {
    const std::string mount = "mount -t tmpfs -o size=" + size + (readOnly ? ",ro" : "") + " tmpfs " + cache.string();
    return "exec unshare -m sh -c '" + mount + " && \"$@\"; " + list + "' run \"$@\"";
  }
  return "(trap '' XFSZ; ulimit -f 0; exec \"$@\"); " + list;
}

TEST_F(RunFaultsTest, ACacheThatIsReadOnlyOrFullIsSaidOnceAndTheRunLoadsFromMemory) {
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "full");
    const fs::path listing = dir_ / "listing.txt";
    const RunOutcome run = Run(OnSmallDisk(cache(), listing, readOnly, "48k"));
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_THAT(run.output, HasSubstr("loaded: the loading bar is full"));
    EXPECT_THAT(run.output, HasSubstr("placed props 9/9"));
    const std::string unwritable = "is not writable: downloads are used from memory";
    const size_t said = run.output.find(unwritable);
    EXPECT_NE(said, std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(unwritable, said + 1), std::string::npos) << "said once";
    const std::string files = Read(listing);
    EXPECT_EQ(files.find(".part"), std::string::npos) << files;
    EXPECT_EQ(files.find(" 0 "), std::string::npos) << "no empty file: " << files;
  }
}

TEST_F(RunFaultsTest, ARunKilledDuringTheFloorDownloadLeavesACacheTheNextRunTrusts) {
  proxy_.Add("/maps/SHA_F2.pelorin", {0, "", nullptr, 1, 0, 100000, 5});
  {
    test::ChildProcess desktop(PELORIN_DESKTOP_BIN, Arguments());
    std::string line;
    while (desktop.ReadLine(line, 10000) && line.find("floor model downloading") == std::string::npos) {
    }
    desktop.Signal(SIGKILL);
    desktop.Wait();
  }
  ExpectCacheWhole();
  const RunOutcome again = Run();
  EXPECT_EQ(again.status, 0) << again.errors;
  EXPECT_EQ(again.report["placed"]["PropsRoot"], 9);
  ExpectCacheWhole();
}

}  // namespace
}  // namespace pel
