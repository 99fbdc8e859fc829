// The five programs' command lines: --help, and a wrong option or value in one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/ChildProcess.h"

namespace pel::test {
namespace {

// What one run left behind; `status` stays -1 until the program has been waited for.
struct Ran {
  int status = -1;
  std::string out;
  std::string errors;
};

Ran RunProgram(const std::string& program, const std::vector<std::string>& args) {
  ChildProcess child(program, args);
  // Ends the child's standard input, so a program that went on to read it would see its end
  // instead of waiting for the test.
  child.CloseInput();
  Ran ran;
  std::string line;
  while (child.ReadLine(line)) ran.out += line + "\n";
  // Output is drained before the wait: a child blocked on a full pipe would never exit.
  ran.status = child.Wait();
  ran.errors = child.Errors();
  return ran;
}

TEST(CommandLinesTest, HelpIsTheUsageOnStandardOutput) {
  for (const char* program : {PELORIN_DESKTOP_BIN, PELORIN_HOST_BIN, PELORIN_BACKEND_BIN, PELORIN_VPS_BIN, PELORIN_BUNDLE_BIN}) {
    const Ran ran = RunProgram(program, {"--help"});
    EXPECT_EQ(ran.status, 0) << program;
    // rfind with position 0 matches at the very start only, so anything printed ahead of the usage
    // fails; either capital is accepted.
    EXPECT_TRUE(ran.out.rfind("usage: ", 0) == 0 || ran.out.rfind("Usage: ", 0) == 0) << program << ": " << ran.out;
    EXPECT_EQ(ran.errors, "") << program;
  }
}

TEST(CommandLinesTest, AWrongOptionIsOneLineNamingItAndTheNearest) {
  struct Case {
    const char* program;
    std::vector<std::string> args;
    std::string line;
  };
  // Covers misspelt options, values out of range or not in the list, a misspelt command, an option
  // of a subcommand and missing arguments.
  const Case cases[] = {
      {PELORIN_DESKTOP_BIN, {"--fats"}, "pelorin-desktop: unknown option --fats (nearest: --fast); see --help"},
      {PELORIN_DESKTOP_BIN, {"--scenaro", "x.json"}, "pelorin-desktop: unknown option --scenaro (nearest: --scenario); see --help"},
      {PELORIN_DESKTOP_BIN, {"--port", "99999"}, "pelorin-desktop: --port needs a port number (0: any free one); see --help"},
      {PELORIN_HOST_BIN, {"--platfrom", "android"}, "pelorin-host: unknown option --platfrom (nearest: --platform); see --help"},
      {PELORIN_HOST_BIN, {"--platform", "ios"}, "pelorin-host: --platform takes android, iphone or desktop; see --help"},
      {PELORIN_BACKEND_BIN, {"--pot", "1"}, "pelorin-backend: unknown option --pot (nearest: --port); see --help"},
      {PELORIN_VPS_BIN, {"--salf", "x"}, "pelorin-vps: unknown option --salf (nearest: --salt); see --help"},
      {PELORIN_BUNDLE_BIN, {"paack", "a", "b"}, "pelorin-bundle: unknown command \"paack\" (nearest: pack); see --help"},
      {PELORIN_BUNDLE_BIN, {"unpack", "--max-byte", "5", "a", "b"},
       "pelorin-bundle: unknown option --max-byte (nearest: --max-bytes); see --help"},
      {PELORIN_BUNDLE_BIN, {"list"}, "pelorin-bundle: list takes BUNDLE.pelorin; see --help"},
  };
  for (const Case& c : cases) {
    const Ran ran = RunProgram(c.program, c.args);
    // Expectations rather than assertions, so one failing case does not hide the rest; the
    // expected line in the message tells which it was.
    EXPECT_EQ(ran.status, 2) << c.line;
    // Compared whole, with its line end, so a second line or a usage text after the message fails
    // the test too.
    EXPECT_EQ(ran.errors, c.line + "\n");
    EXPECT_EQ(ran.out, "") << c.line;
  }
}

}  // namespace
}  // namespace pel::test
