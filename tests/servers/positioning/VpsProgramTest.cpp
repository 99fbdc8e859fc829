// pelorin-vps as a program: its help, its options and a taken port.
#include <gtest/gtest.h>

#include "servers/positioning/VpsOptions.h"
#include "tests/support/ChildProcess.h"

namespace pel::vps_server {
namespace {

// Collects standard output until the program closes it, or until 5 s pass without a full line, and
// then expects exit status 0. The names are looked for anywhere in the text, so their layout may
// change.
TEST(VpsProgramTest, HelpNamesEveryPathAndOption) {
  test::ChildProcess vps(PELORIN_VPS_BIN, {"--help"});
  std::string text, line;
  while (vps.ReadLine(line)) text += line + "\n";
  EXPECT_EQ(vps.Wait(), 0);
  for (const char* expected : {"createsession", "createsession_poi_map", "createlocatesession", "sessiondestory",
                               "sessiondestroy", "destroylocatesession", "getcameraparams", "trackframe", "getlocation",
                               "vpas/resourcepoiid", "ar-client/log_collector", "--salt", "--drop-rate", "--offset"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
  }
}

TEST(VpsProgramTest, BadOptionsAreOneClearError) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {{{"--port", "70000"}, "--port takes a number from 0 to 65535"},
                        {{"--salt", "ABC"}, "--salt takes 36 lower-case hexadecimal digits"},
                        {{"--drop-rate", "2"}, "--drop-rate takes a share from 0 to 1"},
                        {{"--offset", "1,2"}, "--offset takes X,Y,Z,YAW"},
                        {{"--nope"}, "unknown option --nope"}};
  for (const Case& c : cases) {
    const ParsedVpsOptions parsed = ParseVpsOptions(c.args);
    // Searching backwards from position 0 can match only at the very start, so this tests a prefix
    // and the message may go on after it.
    EXPECT_EQ(parsed.error.rfind(c.error, 0), 0u) << parsed.error;
  }
  // A value may be joined to its option by = or follow as the next argument. The yaw is the fourth
  // offset number, 45.
  const ParsedVpsOptions good = ParseVpsOptions({"--port=0", "--offset", "1,2,3,45", "--noise-m", "0.01"});
  EXPECT_TRUE(good.error.empty()) << good.error;
  EXPECT_EQ(good.options.localiser.offset.yawDegrees, 45);
}

TEST(VpsProgramTest, ATakenPortIsReportedAndTheProgramEnds) {
  // This program has to stay alive until the second one has ended, since it is what holds the
  // port.
  test::ChildProcess first(PELORIN_VPS_BIN, {"--port", "0", "--map-id-port", "0", "--log-port", "0"});
  std::string line;
  ASSERT_TRUE(first.ReadLine(line));
  const std::string port = line.substr(line.find(':', line.find("http://") + 5) + 1, 5);
  test::ChildProcess second(PELORIN_VPS_BIN,
                            {"--port", std::to_string(std::stoi(port)), "--map-id-port", "0", "--log-port", "0"});
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_NE(second.Errors().find("cannot listen on 127.0.0.1:"), std::string::npos) << second.Errors();
}

}  // namespace
}  // namespace pel::vps_server
