/*
 * Runs the host binary as a child process and talks to it in lines of JSON: messages go in on its
 * input, calls come back on its output, complaints go to its error stream. On android two calls
 * come out before any input, so the tests read those first to reach the answers they are after.
 * The later steps form a chain: SendEnToUnity brings a header call with a hash, and
 * SendHeaderToUnity must send that hash back before the map data call appears. Closing the input
 * ends the process with exit code 0.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <nlohmann/json.hpp>

#include "tests/support/ChildProcess.h"

namespace pel {
namespace {

using Json = nlohmann::json;

// Parsing runs with exceptions off, so a broken line comes back as a discarded value and the
// failure message can show its text.
Json NextLine(test::ChildProcess& host) {
  std::string line;
  EXPECT_TRUE(host.ReadLine(line)) << "no output line in time";
  Json j = Json::parse(line, nullptr, false);
  EXPECT_FALSE(j.is_discarded()) << line;
  return j;
}

// The payload is a string that itself holds JSON, so dump() escapes it here and a reader has to
// parse a payload a second time.
std::string Message(const std::string& receiver, const std::string& payload) {
  return Json{{"receiver", receiver}, {"payload", payload}}.dump();
}

TEST(HostHarnessTest, AndroidHandshakeWithAHostThatAnswers) {
  test::ChildProcess host(PELORIN_HOST_BIN, {"--platform", "android"});
  ASSERT_TRUE(host.running());
  EXPECT_EQ(NextLine(host), (Json{{"kind", "unityCallEn"}, {"payload", ""}}));
  EXPECT_EQ(NextLine(host), (Json{{"kind", "unityCallBarHeight"}, {"payload", ""}}));

  // Neither of these two lines may produce output or stop the host: the next line read must
  // already be the header call. Their complaints are looked for in the error stream after the
  // exit.
  host.WriteLine("this is not json");
  host.WriteLine(Message("SendNothing", "{}"));
  host.WriteLine(Message("SendEnToUnity", R"({"value":"pro","apiUrl":"http://127.0.0.1:9"})"));
  Json header = NextLine(host);
  ASSERT_EQ(header["kind"], "unityCallHeader");
  std::string hash = Json::parse(header["payload"].get<std::string>())["hash"];
  EXPECT_FALSE(hash.empty());

  host.WriteLine(R"({"wait":0.2})");
  host.WriteLine(Message("SendHeaderToUnity", Json{{"hash", hash}, {"value", {{"uid", "7"}}}}.dump()));
  EXPECT_EQ(NextLine(host), (Json{{"kind", "unityArMapData"}, {"payload", ""}}));
  host.CloseInput();
  EXPECT_EQ(host.Wait(), 0);
  std::string errors = host.Errors();
  EXPECT_NE(errors.find("this is not json"), std::string::npos) << errors;
  EXPECT_NE(errors.find("unknown receiver SendNothing"), std::string::npos) << errors;
}

// The handshake has to be complete before the AR data is sent. The backend address is a loopback
// port where no server is expected, so the request fails and the error text, which names the
// address, arrives as a toast line.
TEST(HostHarnessTest, ARefusedBackendDuringStartUpShowsTheAndroidToast) {
  test::ChildProcess host(PELORIN_HOST_BIN, {"--platform", "android"});
  ASSERT_TRUE(host.running());
  NextLine(host);
  NextLine(host);
  host.WriteLine(Message("SendEnToUnity", R"({"value":"pro","apiUrl":"http://127.0.0.1:9"})"));
  std::string hash = Json::parse(NextLine(host)["payload"].get<std::string>())["hash"];
  host.WriteLine(Message("SendHeaderToUnity", Json{{"hash", hash}, {"value", {{"uid", "7"}}}}.dump()));
  EXPECT_EQ(NextLine(host)["kind"], "unityArMapData");
  host.WriteLine(Message("SendARDataToUnity", R"({"airportCode":"SHA","floor":"F2"})"));
  Json toast = NextLine(host);
  ASSERT_TRUE(toast.contains("toast")) << toast.dump();
  EXPECT_NE(toast["toast"].get<std::string>().find("127.0.0.1"), std::string::npos) << "the connection error, shown";
  host.CloseInput();
  EXPECT_EQ(host.Wait(), 0);
}

// Without --platform the host prints nothing, even for a message that android answers. Waiting for
// the exit first means that no output can still be on its way when the read comes back empty. An
// unknown platform ends the process with code 2.
TEST(HostHarnessTest, DesktopSendsNothingAndBadOptionsAreRefused) {
  test::ChildProcess desktop(PELORIN_HOST_BIN, {});
  desktop.WriteLine(Message("SendEnToUnity", R"({"value":"pro","apiUrl":"http://127.0.0.1:9"})"));
  desktop.CloseInput();
  EXPECT_EQ(desktop.Wait(), 0);
  std::string line;
  EXPECT_FALSE(desktop.ReadLine(line, 100));

  test::ChildProcess bad(PELORIN_HOST_BIN, {"--platform", "symbian"});
  EXPECT_EQ(bad.Wait(), 2);
  EXPECT_NE(bad.Errors().find("--platform takes android, iphone or desktop"), std::string::npos);
}

TEST(HostHarnessTest, LinesBeyondTheLimitsAreSkippedAndTheNextOneStillRuns) {
  test::ChildProcess host(PELORIN_HOST_BIN, {"--platform", "android"});
  NextLine(host);
  NextLine(host);
  // Each line breaks one limit. 1e999 is too large for a double, so parsing itself fails and the
  // message speaks of JSON, not of seconds. 600 brackets pass the 512 levels, and 1 << 20 spaces
  // are 1048576 bytes before the rest of the line is added.
  const std::pair<std::string, std::string> cases[] = {
      {R"({"wait":-1})", "finite, non-negative number of seconds"},
      {R"({"wait":1e999})", "not a JSON object"},
      {R"({"wait":"5"})", "finite, non-negative number of seconds"},
      {std::string(600, '[') + std::string(600, ']'), "nested deeper than 512 levels"},
      {R"({"receiver":"SendEnToUnity","payload":")" + std::string(1 << 20, ' ') + R"("})", "longer than 1048576 bytes"},
  };
  for (const auto& [line, why] : cases) host.WriteLine(line);
  host.WriteLine(Message("SendEnToUnity", R"({"value":"pro","apiUrl":"http://127.0.0.1:9"})"));
  // The first output after all five bad lines is the answer to the good one, so the bad ones
  // printed nothing.
  EXPECT_EQ(NextLine(host)["kind"], "unityCallHeader");
  host.CloseInput();
  EXPECT_EQ(host.Wait(), 0);
  std::string errors = host.Errors();
  for (const auto& [line, why] : cases) {
    // The complaint ends with the start of the skipped line; 12 characters are enough to tell
    // which one it was.
    EXPECT_NE(errors.find(why + ", line skipped: " + line.substr(0, 12)), std::string::npos) << why << "\n" << errors.substr(0, 2000);
  }
}

// 1e308 still fits a double, so unlike 1e999 it is accepted and then cut. The header call staying
// away shows that the cut value is really waited for and has not turned into zero.
TEST(HostHarnessTest, AHugeWaitIsCutToTheCapAndStillWaits) {
  test::ChildProcess host(PELORIN_HOST_BIN, {"--platform", "android"});
  NextLine(host);
  NextLine(host);
  host.WriteLine(R"({"wait":1e308})");
  host.WriteLine(Message("SendEnToUnity", R"({"value":"pro","apiUrl":"http://127.0.0.1:9"})"));
  std::string line;
  EXPECT_FALSE(host.ReadLine(line, 300)) << "the wait returned at once: " << line;
  EXPECT_NE(host.Errors().find("\"wait\" cut to 3600 seconds"), std::string::npos) << host.Errors();
}

TEST(HostHarnessTest, TheEndOfInputOrASignalEndsAWaitAtOnceAndTheHarnessExitsZero) {
  // In the signalled round the input stays open, so only SIGTERM can end the wait.
  for (const bool signalled : {false, true}) {
    test::ChildProcess host(PELORIN_HOST_BIN, {"--platform", "android"});
    NextLine(host);
    NextLine(host);
    host.WriteLine(R"({"wait":1e308})");
    std::string line;
    // Reading nothing here shows that the host is inside the wait before the clock starts.
    EXPECT_FALSE(host.ReadLine(line, 300)) << "waiting";
    const auto start = std::chrono::steady_clock::now();
    if (signalled) {
      host.Signal(SIGTERM);
    } else {
      host.CloseInput();
    }
    EXPECT_EQ(host.Wait(2000), 0) << (signalled ? "SIGTERM" : "end of input");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  }
}

}  // namespace
}  // namespace pel
