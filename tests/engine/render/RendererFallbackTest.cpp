/*
 * Tests what the engine does when no GPU context can be made, by running the test binary again as
 * a child process. The parent pass points EGL at a driver file in the test directory, starts the
 * child and judges it by exit code and output. The child, told apart by an environment variable,
 * makes the checks on Renderer, the log and the world.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/core/Debug.h"
#include "engine/render/Renderer.h"
#include "engine/render/ScreenCapture.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TestWorld.h"

namespace pel {
namespace {

constexpr const char* kChildRole = "PELORIN_RENDER_FALLBACK_CHILD";

class RendererFallbackTest : public test::WorldTest {};

// Runs itself again in a child whose EGL has no driver, as on a machine without a GPU stack.
TEST_F(RendererFallbackTest, WithoutAGpuContextTheWorldRunsOnAndSaysSoOnce) {
  // The child inherits the variable, so it skips this block and does not start a child of its own.
  if (!std::getenv(kChildRole)) {
    setenv(kChildRole, "1", 1);
    setenv("__EGL_VENDOR_LIBRARY_FILENAMES", (dir_ / "no-driver.json").c_str(), 1);
    test::ChildProcess child("/proc/self/exe", {"--gtest_filter=RendererFallbackTest.*"});
    unsetenv(kChildRole);
    unsetenv("__EGL_VENDOR_LIBRARY_FILENAMES");
    ASSERT_TRUE(child.running());
    std::string output, line;
    while (child.ReadLine(line, 20000)) output += line + "\n";
    EXPECT_EQ(child.Wait(20000), 0) << output << child.Errors();
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << output;
    return;
  }
  std::vector<std::string> lines;
  int listener = Debug::AddListener([&](const std::string& message, const std::string&, LogType) { lines.push_back(message); });
  std::string why;
  EXPECT_EQ(Renderer::Create({}, &why), nullptr);
  EXPECT_NE(why.find("EGL"), std::string::npos) << why;
  // A second failure must not add a second log line.
  EXPECT_EQ(Renderer::Create(), nullptr);
  Debug::RemoveListener(listener);
  ASSERT_EQ(lines.size(), 1u) << "said once";
  EXPECT_EQ(lines[0], "renderer: no GPU context (" + why + "); running without pictures");
  Run(5);
  EXPECT_EQ(world().time().frameCount(), 5);
  EXPECT_EQ(ScreenCapture::CaptureScreenshotAsTexture(), nullptr);
}

}  // namespace
}  // namespace pel
