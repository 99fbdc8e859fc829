// Whole runs of the desktop runner against a backend behind a fault-injecting proxy, and on a
// download cache that cannot keep what it is given: the run goes on or says in one line why it
// cannot, never places an item twice or in part, and the cache never holds a part of a file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <map>
#include <set>
#include <sstream>

#include "engine/assets/ZipArchive.h"
#include "tests/support/BackendProcess.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/RunDir.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using ::testing::Contains;
using ::testing::HasSubstr;

// Holds what one finished run left behind. `report` stays null when no report file was written,
// and `events` keeps the "event" texts of the report's timeline in their order.
struct RunOutcome {
  int status = -1;
  std::string output;
  std::string errors;
  Json report;
  std::vector<std::string> events;
};

// Gives the bytes unchanged, zeros included. A missing file reads as an empty string, the same as
// an empty one, so callers that must tell them apart have to check first.
std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts events, not occurrences: an event holding `part` twice counts once.
int Count(const std::vector<std::string>& events, const std::string& part) {
  return static_cast<int>(std::count_if(events.begin(), events.end(), [&](const std::string& e) {
    return e.find(part) != std::string::npos;
  }));
}

/// K of the last "placed props K/N" line, or -1.
int PlacedProps(const std::string& output) {
  // The search runs from the end because the line is printed again as props arrive. "placed props
  // " is 13 characters long and stoi stops at the slash, so "placed props 8/9" gives 8.
  const size_t at = output.rfind("placed props ");
  return at == std::string::npos ? -1 : std::stoi(output.substr(at + 13));
}

// Puts the proxy between the runner and a real backend. Tests set a fault on a path, start the
// runner through Run or RunKilledOnceLoaded, and then look at its output, its report and the
// shared cache. Run lets the runner end by itself, for tests of status and report;
// RunKilledOnceLoaded is for tests that look into the cache afterwards.
class RunFaultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = test::MakeTempDir("pelorin-run-faults");
    // The backend and the proxy each need the other's address. The proxy's is known first, so the
    // backend starts with it, and SetServer closes the circle once the backend has an address of
    // its own.
    backend_ = std::make_unique<test::BackendProcess>(dir_, PELORIN_CONTENT_DIR, 0, proxy_.base());
    ASSERT_FALSE(backend_->base().empty()) << "the backend did not start";
    proxy_.SetServer(backend_->base());
    fs::create_directories(cache());
  }
  void TearDown() override {
    // The backend was given a place in `dir_`, so it goes before the folder is removed.
    backend_.reset();
    fs::remove_all(dir_);
  }
  /// A download cache shared by the test's runs, so that it outlives one run.
  fs::path cache() const { return dir_ / "cache"; }
  /// A run in `runDir`, else in a folder of its own, sharing the cache.
  std::vector<std::string> Arguments(const fs::path& runDir = {}) const {
    // The first three entries have fixed places: WithScenario cuts out entries 1 and 2, "--until"
    // and "loaded", by position. Add new arguments behind them.
    std::vector<std::string> args = {"--fast", "--until", "loaded", "--positioning", "simulated", "--seconds", "60",
                                     "--backend", proxy_.base(), "--cache", cache().string(), "--report",
                                     (dir_ / "report.json").string()};
    if (runDir.empty()) return test::WithRunDir(args, dir_);
    args.insert(args.end(), {"--run-dir", runDir.string()});
    return args;
  }
  /// Arguments with `scenario` in place of the run until loaded.
  std::vector<std::string> WithScenario(std::vector<std::string> args, const fs::path& scenario) const {
    // Removes "--until loaded" and leaves "--fast" at the front, so `args` must come straight from
    // Arguments. With "--until" still there the run would have two ends to choose from.
    args.erase(args.begin() + 1, args.begin() + 3);
    args.insert(args.end(), {"--scenario", scenario.string()});
    return args;
  }
  /// A run until the floor has loaded; `wrap` runs the runner through a shell line of its own
  /// ("$@" stands for the runner and its arguments).
  RunOutcome Run(const std::string& wrap = "") {
    // Run is called several times in one test. Without this, a run that wrote no report would be
    // judged by the one before it.
    fs::remove(dir_ / "report.json");
    auto desktop = Start(Arguments(), wrap);
    RunOutcome run;
    std::string line;
    while (desktop->ReadLine(line, 120000)) run.output += line + "\n";
    // Waits after the output has been read to its end, so a runner that prints a lot is not held
    // up by a full pipe.
    run.status = desktop->Wait(10000);
    run.errors = desktop->Errors();
    if (fs::exists(dir_ / "report.json")) {
      run.report = Json::parse(std::ifstream(dir_ / "report.json"));
      for (const Json& e : run.report["timeline"]) run.events.push_back(e["event"]);
    }
    return run;
  }
  /// A run killed once the floor has loaded, as an app is, so that its cache stays (a run that
  /// quits empties it); its output.
  std::string RunKilledOnceLoaded(const std::string& wrap = "", const fs::path& runDir = {}) {
    // The long wait keeps the runner alive after loading, so that the kill below meets a running
    // process and not one that is already quitting.
    const fs::path scenario = dir_ / "stay.json";
    std::ofstream(scenario) << R"([{"wait": 600}])";
    auto desktop = Start(WithScenario(Arguments(runDir), scenario), wrap);
    std::string line, output;
    while (desktop->ReadLine(line, 60000)) {
      output += line + "\n";
      // If the runner ends or falls silent before this line, the loop stops as well and the output
      // comes back without it. Callers that depend on a full load check the output themselves.
      if (line.find("loaded: the loading bar is full") != std::string::npos) break;
    }
    desktop->Signal(SIGKILL);
    // Collects the killed process before returning, so that the caller reads or changes the cache
    // with no runner still writing to it.
    desktop->Wait(10000);
    return output;
  }
  std::unique_ptr<test::ChildProcess> Start(std::vector<std::string> args, const std::string& wrap) const {
    if (wrap.empty()) return std::make_unique<test::ChildProcess>(PELORIN_DESKTOP_BIN, args);
    // With sh -c the first word after the script becomes $0, here "run", so "$@" starts at the
    // runner's path. `wrap` should end in exec "$@": then the runner takes the shell's place and
    // Signal reaches it directly.
    args.insert(args.begin(), {"-c", wrap, "run", PELORIN_DESKTOP_BIN});
    return std::make_unique<test::ChildProcess>("/bin/sh", args);
  }
  /// Every file in the cache is whole (a zip whose members all read, a PNG to its end), none is
  /// temporary; their number.
  size_t ExpectCacheWhole() const {
    size_t files = 0;
    for (const auto& entry : fs::directory_iterator(cache())) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(name.ends_with(".part")) << name;
      EXPECT_TRUE(Whole(entry.path())) << name;
      ++files;
    }
    return files;
  }
  static bool Whole(const fs::path& file) {
    const std::string bytes = Read(file);
    // A PNG ends with the IEND chunk, whose type and checksum are the same 8 bytes in each PNG.
    // This finds a file cut short, not one changed in the middle. The length is given because the
    // bytes are compared as raw data.
    if (bytes.starts_with("\x89PNG")) return bytes.ends_with(std::string("IEND\xae\x42\x60\x82", 8));
    auto zip = ZipReader::OpenFile(file.string());
    std::string member;
    // A file that does not open as a zip gives an empty list here and fails at the return below,
    // as does a zip without members. Reading each member finds damage that a look at the names
    // alone would miss.
    for (const std::string& name : zip ? zip->names() : std::vector<std::string>{}) {
      if (!zip->Read(name, member)) return false;
    }
    return zip && !zip->names().empty();
  }

  fs::path dir_;
  test::FaultProxy proxy_;
  std::unique_ptr<test::BackendProcess> backend_;
};

TEST_F(RunFaultsTest, BackendFaultsEndTheRunWithOneLineOrLeaveItWhole) {
  using Fault = test::FaultProxy::Fault;
  // Turns a change to the scene list into a rewrite of the whole answer: parse, change the list in
  // place, dump. `change` is captured by copy because the fault calls it long after this lambda
  // has returned.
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
    // Looked for in the error output when `status` is not 0, otherwise in the events of the
    // report's timeline.
    std::string line;
    // Expected count under PropsRoot, compared for runs that end with 0; the failing cases carry
    // -1 as a filler.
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
          // Works on a copy, since appending to `l` while looping over it would invalidate the
          // loop's iterators. However long the doubled list is, 9 props are expected, as with the
          // plain one.
          Json twice = l;
          for (const Json& item : l) twice.push_back(item);
          l = twice;
        })},
       0, "scene list:", 9},
      {"a position of the wrong type", "/ar/querySceneListByModel",
       {0, "", rewriteScenes([](Json& l) {
          // One wrong value in a single item is enough to end the run: the item is not skipped and
          // the others are not placed.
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
    // Ends this case's fault before the next case runs; several cases use the same path and would
    // otherwise meet each other's faults.
    proxy_.Add(c.path, {0, "", nullptr, 0});
    EXPECT_EQ(run.status, c.status) << run.errors;
    if (c.status != 0) {
      EXPECT_THAT(run.errors, HasSubstr(c.line));
      // A failing run has to write its report too, with an outcome other than "ok".
      EXPECT_NE(run.report["outcome"], "ok");
    } else {
      // Exactly one matching event, so a list that was loaded or reported twice fails here.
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
          // Flips every bit from one third to one half of the file: of 600 bytes, 200 to 299. The
          // length stays right, so a check of the size alone would let the file pass. The prop
          // cannot be placed, which leaves 8 of 9.
          for (size_t i = damaged.size() / 3; i < damaged.size() / 2; ++i) damaged[i] = static_cast<char>(~damaged[i]);
          return damaged;
        }},
       "could not place 钻石 (diamond.pelorin)", 8},
      {"a prop stalled beyond the stall limit", "/props/diamond.pelorin", {0, "", nullptr, 1, 0, 0, 11},
       "download of diamond.pelorin failed (the module retries)", 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts with an empty cache. Files kept from the case before would be used without
    // a download, and the fault would never be met.
    fs::remove_all(cache());
    fs::create_directories(cache());
    proxy_.Add(c.path, c.fault);
    const std::string output = RunKilledOnceLoaded();
    proxy_.Add(c.path, {0, "", nullptr, 0});
    EXPECT_THAT(output, HasSubstr("loaded: the loading bar is full"));
    // The failure has to be named in the run's output even where a later try succeeds and all 9
    // props are placed.
    EXPECT_THAT(output, HasSubstr(c.line));
    EXPECT_EQ(PlacedProps(output), c.props) << output;
    EXPECT_GE(ExpectCacheWhole(), 10u) << "the floor, the props and the pictures";
  }
}

TEST_F(RunFaultsTest, ACachedFileCutOrReplacedBetweenRunsIsFetchedAgainOnce) {
  RunKilledOnceLoaded();
  std::map<std::string, std::string> first;
  // Keeps the bytes of the first, undisturbed run by file name, as the measure for the files after
  // the second run.
  for (const auto& entry : fs::directory_iterator(cache())) first[entry.path().filename().string()] = Read(entry.path());
  ASSERT_GE(first.size(), 5u);
  // As a run killed half-way through its writes, or a disk that filled, would have left them.
  bool cut = true;
  for (const auto& [name, bytes] : first) {
    // Alternates by name order: the first file keeps its first half, 500 of 1000 bytes, the second
    // is left empty, and so on. Both kinds of damage are thus met in one run.
    std::ofstream(cache() / name, std::ios::binary | std::ios::trunc) << (cut ? bytes.substr(0, bytes.size() / 2) : "");
    cut = !cut;
  }
  EXPECT_EQ(PlacedProps(RunKilledOnceLoaded()), 9);
  // Compares inside EXPECT_TRUE so that a mismatch prints the file's name instead of its binary
  // content.
  for (const auto& [name, bytes] : first) EXPECT_TRUE(Read(cache() / name) == bytes) << name << " is whole again";
}

/// `folder` on a small tmpfs (read-only, or of `size`) while it lives, in a mount namespace of
/// the test thread's own, which the runs it starts share and which ends with the test; not
/// mounted where the machine allows no mount.
class SmallDisk {
 public:
  SmallDisk(const fs::path& folder, bool readOnly, const std::string& size) : folder_(folder) {
    // Runs once per process, and later disks reuse the answer. Making the whole tree private keeps
    // the mounts below from spreading to the machine's other namespaces; if either call is
    // refused, no disk is mounted at all.
    static const bool own = unshare(CLONE_NEWNS) == 0 && mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    // The mount hides what the folder held before, and what is written to it is gone once it is
    // unmounted. Checks of the folder's content therefore have to run while the object lives.
    mounted_ = own && mount("tmpfs", folder.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, ("size=" + size).c_str()) == 0;
  }
  ~SmallDisk() {
    // A detached unmount works even while something still holds a file open there, so the folder
    // can be removed afterwards.
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  /// Elsewhere a file-size limit of 0 stands for it.
  std::string wrap() const { return mounted_ ? "" : "trap '' XFSZ; ulimit -f 0; exec \"$@\""; }

 private:
  fs::path folder_;
  bool mounted_ = false;
};

TEST_F(RunFaultsTest, ACacheThatIsReadOnlyOrFullIsSaidOnceAndTheRunLoadsFromMemory) {
  for (const bool readOnly : {true, false}) {
    SCOPED_TRACE(readOnly ? "read-only" : "full");
    const SmallDisk disk(cache(), readOnly, "48k");
    // Without a mount, the wrap's limit makes writes to files fail with an error. It ignores
    // SIGXFSZ first, and exec passes that on; otherwise the first such write would kill the
    // runner.
    const std::string output = RunKilledOnceLoaded(disk.wrap());
    EXPECT_THAT(output, HasSubstr("loaded: the loading bar is full"));
    EXPECT_EQ(PlacedProps(output), 9);
    const std::string unwritable = "is not writable: downloads are used from memory";
    const size_t said = output.find(unwritable);
    EXPECT_NE(said, std::string::npos) << output;
    EXPECT_EQ(output.find(unwritable, said + 1), std::string::npos) << "said once";
    const size_t kept = ExpectCacheWhole();
    // A read-only disk can keep nothing, and neither can a run under the file-size limit, so files
    // are expected only on a mounted disk with room for some.
    if (disk.mounted() && !readOnly) {
      EXPECT_GT(kept, 0u) << "what fitted is kept whole";
    }
  }
}

TEST_F(RunFaultsTest, APicturesOrScreenshotFolderReadOnlyOrFullEndsTheRunWithOneLineAndHoldsNoPart) {
  struct Case {
    const char* what;
    bool screenshots;
    bool readOnly;
    const char* size;
    std::string line;
  };
  const Case cases[] = {
      {"pictures, read-only", false, true, "64k", "pictures to "},
      {"pictures, full", false, false, "100k", "pictures to "},
      {"screenshots, read-only", true, true, "64k", "step 7 (take a screenshot with the photo button): no screenshot was saved"},
      {"screenshots, full", true, false, "64k", "step 7 (take a screenshot with the photo button): no screenshot was saved"},
  };
  const fs::path wait = dir_ / "wait.json", photo = dir_ / "photo.json";
  std::ofstream(wait) << R"([{"wait": 1}])";
  // The photo is the seventh of these eight steps, which is where "step 7" in the expected error
  // comes from. Adding or removing a step before it changes that number.
  std::ofstream(photo) << R"([{"walkTo": [-10, 17.5]}, {"wait": 0.5}, {"tapUI": "UIPanelMgr/MainPanel/RightBar/BtnDrawLine"},
    {"wait": 0.3}, {"draw": [[0.3, 0.55], [0.5, 0.52], [0.7, 0.55]]}, {"wait": 0.3}, {"photo": true}, {"wait": 1}])";
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path folder = dir_ / ("run-" + std::to_string(++n));
    const fs::path pictures = dir_ / ("pictures-" + std::to_string(n));
    // The folder that gets the small disk: the screenshot folder inside the run folder, or the
    // separate pictures folder.
    const fs::path full = c.screenshots ? folder / "data" / "StreamingAssets" / "ScreenShot" : pictures;
    // The runner refuses a folder that is not empty and that no run wrote. Creating the screenshot
    // path by hand in a new run folder would end the run for that reason instead of the one under
    // test.
    if (c.screenshots) {
      // The folder the module saves into lies in the run folder: made by a run before.
      test::ChildProcess before(PELORIN_DESKTOP_BIN, WithScenario(Arguments(folder), wait));
      ASSERT_EQ(before.Wait(60000), 0) << before.Errors();
    }
    // The folder must exist before it can be mounted on.
    fs::create_directories(full);
    const SmallDisk disk(full, c.readOnly, c.size);
    std::vector<std::string> args = WithScenario(Arguments(folder), c.screenshots ? photo : wait);
    if (!c.screenshots) args.insert(args.end(), {"--pictures", pictures.string()});
    std::unique_ptr<test::ChildProcess> run = Start(args, disk.wrap());
    std::string line, output;
    while (run->ReadLine(line, 60000)) output += line + "\n";
    // Leaves the whole test, not just this case, and comes before the status check, as such a run
    // says nothing about the disk.
    if (output.find("no renderer") != std::string::npos) GTEST_SKIP() << "no renderer for pictures here";
    EXPECT_EQ(run->Wait(10000), 1) << output;
    const std::string errors = run->Errors();
    EXPECT_THAT(errors, HasSubstr(c.line));
    // One newline in the error output means one line, with no second message after it.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    std::set<std::string> kept;
    for (const auto& entry : fs::directory_iterator(full)) {
      kept.insert(entry.path().filename().string());
      EXPECT_TRUE(Whole(entry.path())) << entry.path();
    }
    const Json report = Json::parse(Read(dir_ / "report.json"));
    const Json& listed = c.screenshots ? report["screenshots"] : report["wall"]["pictures"];
    // The names in the report must match the folder exactly: a picture listed but not saved fails,
    // and so does a leftover that is not listed.
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), kept) << "the report lists what is there";
    if (!c.screenshots && !c.readOnly && disk.mounted()) {
      EXPECT_FALSE(kept.empty()) << "the pictures before the disk filled";
    }
  }
}

TEST_F(RunFaultsTest, ARunKilledMidDownloadAndMidSaveIsGoneOnWithInItsFolderWithItsCacheAndState) {
  // Holds the floor's first download up part-way, which gives the kill below time to fall into it.
  proxy_.Add("/maps/SHA_F2.pelorin", {0, "", nullptr, 1, 0, 100000, 5});
  const fs::path folder = dir_ / "run";
  {
    test::ChildProcess desktop(PELORIN_DESKTOP_BIN, Arguments(folder));
    std::string line;
    while (desktop.ReadLine(line, 10000) && line.find("floor model downloading") == std::string::npos) {
    }
    desktop.Signal(SIGKILL);
    desktop.Wait();
  }
  // The number of files is not checked here, since the kill may come before anything was cached.
  ExpectCacheWhole();
  // As a kill while the state is saved leaves it: the state before whole, the new one in part.
  const fs::path state = folder / "persistent" / "prefs.json";
  fs::create_directories(state.parent_path());
  std::ofstream(state) << R"({"activityState999": 5})";
  // The text breaks off inside a key, so it cannot be parsed as JSON. A run that took this file
  // for the state would lose activityState999, which the last check looks for.
  std::ofstream(state.string() + ".99999.part") << R"({"activityState207": 1, "activ)";

  const std::string again = RunKilledOnceLoaded("", folder);
  EXPECT_THAT(again, HasSubstr("run folder " + folder.string() + " (gone on with"));
  EXPECT_EQ(PlacedProps(again), 9);
  EXPECT_GE(ExpectCacheWhole(), 10u);
  test::ChildProcess last(PELORIN_DESKTOP_BIN, WithScenario(Arguments(folder), PELORIN_SCENARIOS "/red-packet.json"));
  std::string line;
  while (last.ReadLine(line, 120000)) {
  }
  // Needs a normal end, unlike the kills before it, so that the saved state can be compared.
  ASSERT_EQ(last.Wait(10000), 0) << last.Errors();
  // Compares parsed values, so the order of the keys and the spacing in the file do not matter.
  EXPECT_EQ(Json::parse(Read(state)), Json::parse(R"({"activityState207": 1, "activityState999": 5})"))
      << "the state before, read whole, and the compound red packet saved beside it";
}

}  // namespace
}  // namespace pel
