/*
 * Runs the desktop runner with pictures, video or a window and judges the result by its pixels.
 * The fixture's Run keeps the exit status, output lines and errors; Report and Picture then read
 * what the run left in the test's folder. Since pictures and timeline events share an index,
 * PictureAt finds the view at a given event, and the colour helpers measure regions of it. Other
 * tests cover runs where the renderer, window or folder is not to be had, and the last one checks
 * option parsing without a run.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "apps/desktop/DesktopOptions.h"
#include "engine/assets/ImageConversion.h"
#include "engine/media/VideoStream.h"
#include "engine/render/GlContext.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/RunDir.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

using Json = nlohmann::json;
using ::testing::Contains;
using ::testing::HasSubstr;

// Channels are ints so that differences between them can be negative before std::abs.
struct Rgb {
  int r = 0, g = 0, b = 0;
  int brightness() const { return (r + g + b) / 3; }
  // Red and blue are each compared with green, not with each other, so they may lie up to twice
  // `within` apart: 40, 52, 64 passes grey(12).
  bool grey(int within) const { return std::abs(r - g) <= within && std::abs(g - b) <= within; }
};

// The screen of a run with pictures. The fixed pixel positions in the tests below are chosen for
// 540 by 1170 and have to move if it changes.
constexpr int kWidth = 540;
// The colours in which the plan draws the walked path and the last route, searched for with a
// tolerance.
constexpr Rgb kWalked{26, 128, 255};
constexpr Rgb kRoute{26, 191, 51};
constexpr int kHeight = 1170;

class PicturesRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skips before the folder is made, so `dir_` stays empty.
    if (!GlContext::EglAvailable()) GTEST_SKIP() << "no EGL library on this machine (scripts/install-deps installs Mesa's)";
    dir_ = test::MakeTempDir("pelorin-pictures-run");
  }
  void TearDown() override {
    // TearDown runs after a skip in SetUp too, and then there is no folder to remove.
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }

  /// Runs the runner with `args`, a report and a free backend port; the exit status.
  int Run(std::vector<std::string> args) {
    args.insert(args.end(), {"--port", "0", "--report", (dir_ / "report.json").string()});
    test::ChildProcess desktop(PELORIN_DESKTOP_BIN, test::WithRunDir(args, dir_));
    std::string line;
    // A test may run the runner more than once; cleared here, the lines belong to the last run.
    lines_.clear();
    while (desktop.ReadLine(line, 120000)) lines_.push_back(line);
    const int status = desktop.Wait(20000);
    // Kept for the tests, which match it or print it when the status is not the expected one.
    errors_ = desktop.Errors();
    return status;
  }
  // Reads the newest report, as runs in one test write to the same path. Parsing throws if there
  // is none.
  Json Report() const { return Json::parse(std::ifstream(dir_ / "report.json")); }
  std::string Pictures() const { return (dir_ / "pictures").string(); }

  /// The picture file `name` in the pictures folder, decoded; null when it is no PNG.
  std::shared_ptr<Texture> Picture(const std::string& name) const {
    std::ifstream in(dir_ / "pictures" / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    // The signature is checked before decoding, so another image format gives null too, as does a
    // missing file, which reads as empty. The escape ends at P, which is no hex digit.
    if (bytes.str().rfind("\x89PNG", 0) != 0) return nullptr;
    return DecodeImage(bytes.str(), name);
  }
  /// The name of the picture taken at the first event starting with `event`.
  static std::string PictureAt(const Json& report, const std::string& event) {
    for (size_t i = 0; i < report["timeline"].size(); ++i) {
      // Picture i belongs to event i, which holds as long as the run takes one picture per event.
      if (report["timeline"][i]["event"].get<std::string>().rfind(event, 0) == 0) return report["wall"]["pictures"][i];
    }
    // No such event: the empty name makes the callers' comparisons fail.
    return {};
  }

  /// The mean colour of the square of side `side` at (x, y) from the top left.
  static Rgb Mean(const Texture& t, int x, int y, int side = 16) {
    // No bounds are checked, so the whole square must lie inside the picture: from kHeight - 40 a
    // side of 16 ends at 1146 of 1170, from kWidth - 24 at 532 of 540.
    long sum[3] = {0, 0, 0};
    for (int row = y; row < y + side; ++row) {
      for (int col = x; col < x + side; ++col) {
        const uint8_t* p = t.pixels.data() + (static_cast<size_t>(row) * static_cast<size_t>(t.width) + static_cast<size_t>(col)) * 4;
        for (int k = 0; k < 3; ++k) sum[k] += p[k];
      }
    }
    const long n = static_cast<long>(side) * side;
    // Whole-number division rounds the mean down.
    return {static_cast<int>(sum[0] / n), static_cast<int>(sum[1] / n), static_cast<int>(sum[2] / n)};
  }
  /// Pixels in the rectangle (from the top left) brighter than `above` in every channel.
  static int Bright(const Texture& t, int x, int y, int w, int h, int above) {
    // As in Mean, the rectangle must lie inside the picture.
    int count = 0;
    for (int row = y; row < y + h; ++row) {
      for (int col = x; col < x + w; ++col) {
        const uint8_t* p = t.pixels.data() + (static_cast<size_t>(row) * static_cast<size_t>(t.width) + static_cast<size_t>(col)) * 4;
        count += p[0] > above && p[1] > above && p[2] > above;
      }
    }
    return count;
  }
  /// Pixels of the whole picture within `within` of `rgb` in every channel.
  static int Coloured(const Texture& t, Rgb rgb, int within = 30) {
    int count = 0;
    // Steps by whole pixels; the i + 3 keeps the last read inside the buffer.
    for (size_t i = 0; i + 3 < t.pixels.size(); i += 4) {
      count += std::abs(t.pixels[i] - rgb.r) <= within && std::abs(t.pixels[i + 1] - rgb.g) <= within &&
               std::abs(t.pixels[i + 2] - rgb.b) <= within;
    }
    return count;
  }

  /// The middle of the lowest row holding `rgb` (within 20), from the top left.
  static std::pair<int, int> Lowest(const Texture& t, Rgb rgb) {
    // Goes from the bottom row up and stops at the first row with a match. There it takes the
    // middle between the outermost matches: columns 100 and 106 give 103.
    for (int row = t.height - 1; row >= 0; --row) {
      int first = -1, last = -1;
      for (int col = 0; col < t.width; ++col) {
        if (!Is(t, col, row, rgb, 20)) continue;
        if (first < 0) first = col;
        last = col;
      }
      if (first >= 0) return {(first + last) / 2, row};
    }
    // Far enough outside that points reckoned from it are off the picture too, so Near finds
    // nothing and the test fails cleanly.
    return {-1000, -1000};
  }
  /// Some pixel of `rgb` (within 30) within `radius` of `at`.
  static bool Near(const Texture& t, std::pair<int, int> at, Rgb rgb, int radius = 6) {
    // Searches a square, 13 by 13 pixels for a radius of 6, and leaves out what falls beyond the
    // edges before calling Is.
    for (int row = at.second - radius; row <= at.second + radius; ++row) {
      for (int col = at.first - radius; col <= at.first + radius; ++col) {
        if (row >= 0 && col >= 0 && row < t.height && col < t.width && Is(t, col, row, rgb, 30)) return true;
      }
    }
    return false;
  }
  // The caller must pass a point inside the picture; Near and Lowest both see to that.
  static bool Is(const Texture& t, int x, int y, Rgb rgb, int within) {
    const uint8_t* p = t.pixels.data() + (static_cast<size_t>(y) * static_cast<size_t>(t.width) + static_cast<size_t>(x)) * 4;
    return std::abs(p[0] - rgb.r) <= within && std::abs(p[1] - rgb.g) <= within && std::abs(p[2] - rgb.b) <= within;
  }

  std::filesystem::path dir_;
  std::string errors_;
  /// The last run's standard output.
  std::vector<std::string> lines_;
};

TEST_F(PicturesRunTest, TheLoadedFloorIsPicturedAtEveryEventAndPlannedAtTheEnd) {
  ASSERT_EQ(Run({"--fast", "--until", "loaded", "--pictures", Pictures()}), 0) << errors_;
  const Json report = Report();
  EXPECT_THAT(report["wall"]["renderer"].get<std::string>(), Not(HasSubstr("no renderer")));
  const Json& names = report["wall"]["pictures"];
  const size_t events = report["timeline"].size();
  ASSERT_EQ(names.size(), events + 1) << "one picture per event, and the plan";
  for (size_t i = 0; i < events; ++i) {
    char number[32];
    // Numbers start at 1 and have three digits: the picture at index 2 starts with "003-".
    std::snprintf(number, sizeof number, "%03zu-", i + 1);
    const std::string name = names[i];
    EXPECT_EQ(name.rfind(number, 0), 0u) << name;
    auto picture = Picture(name);
    ASSERT_TRUE(picture) << name << " is no PNG";
    EXPECT_EQ(picture->width, kWidth);
    EXPECT_EQ(picture->height, kHeight);
  }
  // The first four characters are the number and its hyphen, so this asks for exactly "loaded.png"
  // after them.
  EXPECT_EQ(names[events - 1], std::string(names[events - 1]).substr(0, 4) + "loaded.png");
  const std::string lit = PictureAt(report, "导览员 lights up");
  // Dropping the three digits leaves the event's words, with hyphens for spaces and the Chinese
  // name unchanged.
  EXPECT_EQ(lit.substr(3), "-导览员-lights-up.png");

  auto loaded = Picture(names[events - 1]);
  ASSERT_TRUE(loaded);
  // Under the first-entry tips' shade: the tiled floor at the bottom corners, light grey
  // dimmed, far above the clear colour dimmed (about 7).
  for (int x : {8, kWidth - 24}) {
    const Rgb floor = Mean(*loaded, x, kHeight - 40);
    EXPECT_GT(floor.brightness(), 30) << "x " << x;
    EXPECT_TRUE(floor.grey(12)) << floor.r << " " << floor.g << " " << floor.b;
  }
  const Rgb ceiling = Mean(*loaded, 60, 300);
  EXPECT_GT(ceiling.brightness(), 15) << "above the horizon on the left the floor's ceiling, not the clear colour";
  EXPECT_TRUE(ceiling.grey(12)) << ceiling.r << " " << ceiling.g << " " << ceiling.b;
  const Rgb guide = Mean(*loaded, 320, 300);
  EXPECT_GT(guide.brightness(), 25) << "the guide figure placed 2.5 m ahead of the entrance, awake";
  // The strip has 380 * 40 = 15200 pixels; more than 10000 must be almost pure white, which leaves
  // room for the text on the box.
  EXPECT_GT(Bright(*loaded, 80, 440, 380, 40, 250), 10000) << "the white guide box of the first-entry tips";
  // The level is just 60 because the label lies under the shade; the scenario test looks at the
  // same rectangle unshaded and asks for 200.
  EXPECT_GT(Bright(*loaded, 12, 35, 60, 60, 60), 30) << "the back button's label of the main panel, shaded";

  auto plan = Picture("map.png");
  ASSERT_TRUE(plan);
  EXPECT_GT(plan->width, 600);
  EXPECT_EQ(Coloured(*plan, kWalked, 20), 0) << "no path walked yet";
}

TEST_F(PicturesRunTest, AScenarioShowsTheContentTheUserStandsAtAndThePathWalked) {
  // The plan's marks are under test: with a phone that does not drift the located camera stays
  // on the true one.
  ASSERT_EQ(Run({"--fast", "--scenario", std::string(PELORIN_SCENARIOS) + "/pictures.json", "--drift", "0,0", "--pictures",
                 Pictures()}),
            0)
      << errors_;
  const Json report = Report();
  const std::string name = PictureAt(report, "step 3/");
  EXPECT_EQ(name.substr(3), "-step-3-walk-to-宝箱.png") << "the event's words, UTF-8 kept";
  auto view = Picture(name);
  ASSERT_TRUE(view);
  const Rgb booth = Mean(*view, kWidth / 2, 700);
  // Green must lead both other channels by more than 60, which a grey wall or floor cannot do
  // whatever the light.
  EXPECT_GT(booth.g, booth.r + 60) << "the activity prop's green booth 2.5 m ahead";
  EXPECT_GT(booth.g, booth.b + 60);
  const Rgb floor = Mean(*view, 8, kHeight - 40);
  EXPECT_GT(floor.brightness(), 120) << "the floor unshaded once the tips are gone";
  EXPECT_TRUE(floor.grey(20));
  EXPECT_GT(Bright(*view, 12, 35, 60, 60, 200), 30) << "the back button's label";
  EXPECT_GT(Bright(*view, 453, 285, 70, 70, 200), 20) << "the games button, shown once the floor has games";

  auto plan = Picture("map.png");
  ASSERT_TRUE(plan);
  // The route is drawn over the path and hides part of it, so the count is a low minimum and not a
  // length.
  EXPECT_GT(Coloured(*plan, kWalked, 20), 300) << "the walked path";
  EXPECT_GT(Coloured(*plan, kRoute, 20), 100) << "the last route, on top of it";
  // The walk set off northwards from the entrance (0, -9): the path's lowest point, 10 pixels to
  // the metre, north up.
  auto [x0, y0] = Lowest(*plan, kWalked);
  // Turns floor metres into plan pixels: (0, -9) is the start itself, (0, 4) lies 130 pixels above
  // it, and (-6, 8) is 60 to the left and 170 up. Rows grow downwards, so z is subtracted.
  auto at = [&](float x, float z) { return std::pair<int, int>(x0 + static_cast<int>(x * 10), y0 - static_cast<int>((z + 9) * 10)); };
  EXPECT_TRUE(Near(*plan, at(0, 4), {255, 140, 0})) << "游戏活动, a prop";
  EXPECT_TRUE(Near(*plan, at(-6, 8), {51, 89, 230})) << "问询台, a destination";
  EXPECT_TRUE(Near(*plan, at(-3, 13), {230, 26, 26}, 12)) << "the camera, at 宝箱 at the end";
}

TEST_F(PicturesRunTest, AVideoHoldsThirtyFramesForEverySimulatedSecond) {
  const std::string video = (dir_ / "run.mp4").string();
  ASSERT_EQ(Run({"--fast", "--until", "loaded", "--video", video}), 0) << errors_;
  // The last event's simulated time stands for the length of the run: 10 s should give about 300
  // frames.
  const double seconds = Report()["timeline"].back()["t"];
  VideoStream stream(video, false);
  VideoInfo info;
  std::string error;
  // One deadline covers both loops, so a decoder that gets stuck fails the test instead of hanging
  // it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!stream.Ready(info) && !stream.Failed(error) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(stream.Ready(info)) << error;
  EXPECT_EQ(info.width, kWidth);
  EXPECT_EQ(info.height, kHeight);
  DecodedFrame frame;
  int taken = 0;
  while (!stream.Finished() && std::chrono::steady_clock::now() < deadline) {
    // With a time this far ahead each frame is due at once, so decoding need not keep to the
    // playing speed. `taken` carries over from call to call.
    stream.TakeDue(1e9, frame, taken);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Two frames of slack cover the rounding at the start and the end.
  EXPECT_NEAR(taken, seconds * 30, 2);
  // `frame` still holds the last picture taken when the loop ended.
  Texture last{"last", info.width, info.height, frame.pixels};
  EXPECT_GT(Mean(last, 8, kHeight - 40).brightness(), 30) << "the last frame shows the floor";
}

TEST_F(PicturesRunTest, WithoutEglTheRunGoesOnWithoutPicturesAndSaysSo) {
  // Points the EGL loader at a driver list that does not exist, so it finds no driver although the
  // library is there. It has to be set before Run starts the child.
  setenv("__EGL_VENDOR_LIBRARY_FILENAMES", (dir_ / "no-driver.json").c_str(), 1);
  const int status = Run({"--fast", "--until", "loaded", "--pictures", Pictures()});
  // Unset before the assertion, which would return early and leave later tests in this process
  // without a driver.
  unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
  ASSERT_EQ(status, 0) << errors_;
  const Json report = Report();
  EXPECT_EQ(report["wall"]["renderer"], "no renderer");
  EXPECT_TRUE(report["wall"]["pictures"].empty());
  EXPECT_EQ(report["loaded"], true);
  EXPECT_THAT(lines_, Contains(HasSubstr("no renderer (")));
  // A run without a renderer must not leave an empty pictures folder behind either.
  EXPECT_FALSE(std::filesystem::exists(Pictures()));
}

TEST_F(PicturesRunTest, AWindowRunsTheFloorWhereSdlHasVideoAndIsOneClearLineWhereItHasNone) {
  // `status` also decides whether the floor should have loaded; an empty `error` means the
  // messages are not checked.
  struct Case {
    const char* driver;
    int status;
    std::string error;
  };
  for (const Case& c : {Case{"offscreen", 0, ""}, Case{"nosuch", 1, "pelorin-desktop: cannot open a window: no video for a window"}}) {
    SCOPED_TRACE(c.driver);
    setenv("SDL_VIDEODRIVER", c.driver, 1);
    const int status = Run({"--window", "--fast", "--until", "loaded"});
    // Unset at once, so the choice does not reach the next case or later tests.
    unsetenv("SDL_VIDEODRIVER");
    EXPECT_EQ(status, c.status) << errors_;
    // The failed case must write its own report: the one left by the case before it says true.
    EXPECT_EQ(Report()["loaded"], c.status == 0);
    if (c.error.empty()) continue;
    EXPECT_THAT(errors_, HasSubstr(c.error));
    // One newline means one line, so extra messages after the expected one fail the test.
    EXPECT_EQ(std::count(errors_.begin(), errors_.end(), '\n'), 1) << errors_;
  }
}

TEST_F(PicturesRunTest, APicturesFolderThatCannotBeMadeEndsTheRunWithOneLine) {
  // The stream is a temporary and closes at the end of the statement, so a plain file already has
  // the folder's name when the runner starts.
  std::ofstream(dir_ / "taken") << "a file";
  EXPECT_EQ(Run({"--fast", "--until", "loaded", "--pictures", (dir_ / "taken").string()}), 1);
  EXPECT_THAT(errors_, HasSubstr("pelorin-desktop: cannot make the pictures folder " + (dir_ / "taken").string()));
  EXPECT_EQ(std::count(errors_.begin(), errors_.end(), '\n'), 1) << errors_;
}

TEST(PicturesOptionsTest, AWindowRunIsBoundOnlyWhenAskedAndPicturesAndVideoNeedAPlace) {
  using desktop::ParseDesktopOptions;
  const desktop::DesktopOptions window = ParseDesktopOptions({"--window"});
  EXPECT_TRUE(window.window);
  // A window run without --seconds gets its own limit instead of the usual 120.
  EXPECT_EQ(window.seconds, desktop::kWindowSeconds);
  EXPECT_EQ(ParseDesktopOptions({"--window", "--seconds", "5"}).seconds, 5);
  // An explicit --seconds wins in either order, so the window's default must not overwrite a value
  // read before it.
  EXPECT_EQ(ParseDesktopOptions({"--seconds=5", "--window"}).seconds, 5);
  EXPECT_EQ(ParseDesktopOptions({}).seconds, 120);
  const desktop::DesktopOptions both = ParseDesktopOptions({"--pictures", "out", "--video=run.mp4"});
  EXPECT_EQ(both.picturesDir, "out");
  EXPECT_EQ(both.videoFile, "run.mp4");
  // An equals sign with nothing after it counts as a missing value, reported through `error`.
  EXPECT_EQ(ParseDesktopOptions({"--pictures="}).error, "--pictures needs a folder");
  EXPECT_EQ(ParseDesktopOptions({"--video="}).error, "--video needs a file name");
}

}  // namespace
}  // namespace pel
