/*
 * The built server program is run as a child process to check its first output line, its exit
 * codes and its error messages, and the option parser is also called directly. The program tests
 * reuse the fixture's seed and content folders but give the program its own database file. In the
 * failure test a second server runs in this process, only to occupy a port.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <regex>

#include "servers/backend/BackendOptions.h"
#include "tests/servers/backend/BackendFixture.h"
#include "tests/support/ChildProcess.h"

namespace pel::backend_server::test {
namespace {

using pel::test::ChildProcess;
using ::testing::HasSubstr;

class BackendProgramTest : public BackendTest {
 protected:
  // Port 0 means the tests cannot know the port beforehand; they have to read it from the
  // program's output.
  std::vector<std::string> Args() const {
    return {"--port",    "0",
            "--db",      (dir_ / "program.sqlite").string(),
            "--seed",    (dir_ / "seed").string(),
            "--content", (dir_ / "content").string()};
  }
};

TEST_F(BackendProgramTest, PrintsItsPortFirstAndServesOnIt) {
  std::ofstream(dir_ / "content" / "hello.txt") << "hello";
  ChildProcess program(PELORIN_BACKEND_BIN, Args());
  ASSERT_TRUE(program.running());
  std::string line;
  ASSERT_TRUE(program.ReadLine(line)) << program.Errors();
  std::smatch match;
  // regex_match must cover the whole line, so extra text before or after the address fails the
  // test. `match` points into `line`, which therefore has to stay unchanged until the port is
  // read.
  ASSERT_TRUE(std::regex_match(line, match, std::regex("pelorin-backend listening on http://127\\.0\\.0\\.1:([0-9]+)")))
      << line;
  const int port = std::stoi(match[1]);

  httplib::Client client("127.0.0.1", port);
  auto models = client.Post("/ar/queryModelListByAirport", Envelope("u", R"({"airportCode":"TST","floor":"F1"})"),
                            "application/json");
  // A failed request has no response to look into, so the test stops here before the body is read.
  ASSERT_TRUE(models);
  // The URL has to carry the port actually chosen, not the 0 from the arguments.
  EXPECT_THAT(models->body,
              HasSubstr("\"modelUrl\":\"http://127.0.0.1:" + std::to_string(port) + "/content/maps/TST_F1.pelorin\""));
  auto hello = client.Get("/content/hello.txt");
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->body, "hello");
}

TEST_F(BackendProgramTest, StartFailuresEndWithAMessage) {
  RunningBackend& running = Start();
  struct Failure {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  };
  // Exit code 2 stands for a command line that cannot be used, 1 for a start that failed with
  // readable options. "--db" followed by "--seed" shows that an option name is not taken as a
  // value. The last case names its own database file, so only the occupied port can stop it.
  const Failure failures[] = {
      {{"--port", "70000"}, 2, "--port takes a number from 0 to 65535"},
      {{"--port", "12ab"}, 2, "--port takes a number"},
      {{"--colour", "red"}, 2, "unknown option --colour"},
      {{"--db"}, 2, "--db needs a value"},
      {{"--db", "--seed", "x"}, 2, "--db needs a value"},
      {{"--public-url", "ftp://host"}, 2, "--public-url must start with http://"},
      {{"serve"}, 2, "unexpected argument \"serve\""},
      {{"--db", (dir_ / "no" / "such" / "dir" / "x.sqlite").string()}, 1, "cannot open"},
      {{"--seed", (dir_ / "nothing").string(), "--db", (dir_ / "fresh.sqlite").string()}, 1, "does not exist"},
      {{"--port", std::to_string(running.server().port()), "--db", (dir_ / "other.sqlite").string()},
       1,
       "cannot listen on 127.0.0.1:"},
  };
  for (const Failure& failure : failures) {
    SCOPED_TRACE(failure.message);
    // A valid seed comes first, so each run fails for its own reason. The case with a missing seed
    // folder gives the option a second time, and its expected message relies on the later value
    // winning.
    std::vector<std::string> args = {"--seed", (dir_ / "seed").string()};
    args.insert(args.end(), failure.args.begin(), failure.args.end());
    ChildProcess program(PELORIN_BACKEND_BIN, args);
    // The exit is awaited before the error text is read, so the message is complete.
    EXPECT_EQ(program.Wait(), failure.exitCode);
    EXPECT_THAT(program.Errors(), HasSubstr(failure.message));
  }
}

TEST(BackendOptionsTest, BothOptionFormsAreReadAndThePublicUrlLosesItsTrailingSlash) {
  // Mixes "--name=value" with "--name value" in one call. The public URL loses its final slash,
  // which keeps "/content/..." from being appended after a double one.
  ParsedOptions parsed = ParseBackendOptions({"--port=0", "--bind", "0.0.0.0", "--db=/tmp/b.sqlite", "--content",
                                              "/srv/c", "--public-url", "https://cdn.example/"},
                                             DefaultBackendOptions("/opt/pelorin/bin"));
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.port, 0);
  EXPECT_EQ(parsed.options.bind, "0.0.0.0");
  EXPECT_EQ(parsed.options.db, "/tmp/b.sqlite");
  EXPECT_EQ(parsed.options.content, "/srv/c");
  EXPECT_EQ(parsed.options.publicUrl, "https://cdn.example");

  // With no arguments the defaults pass through unchanged. The content folder and the database lie
  // beside the program's "bin" folder, not inside it.
  BackendOptions defaults = ParseBackendOptions({}, DefaultBackendOptions("/opt/pelorin/bin")).options;
  EXPECT_EQ(defaults.port, 17101);
  EXPECT_EQ(defaults.bind, "127.0.0.1");
  EXPECT_EQ(defaults.content, "/opt/pelorin/content");
  EXPECT_EQ(defaults.db, "/opt/pelorin/pelorin-backend.sqlite");
  EXPECT_EQ(defaults.seed, PELORIN_SAMPLE_DIR);
  EXPECT_TRUE(ParseBackendOptions({"--help"}, defaults).help);
}

}  // namespace
}  // namespace pel::backend_server::test
