#pragma once
// Desktop runs in tests write into folders of the test's own, removed with it, and take free
// ports unless they name one, so that runs and tests share a machine. They position with the
// test localiser unless they name one: the visual one spends a query's processor time on every
// frame sent, and only the tests of visual positioning are about it.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace pel::test {

/// `args` with "--run-dir" and a folder under `dir` that no run has used yet, "--port 0" when
/// `args` name no port and "--localiser test" when they name no localiser.
inline std::vector<std::string> WithRunDir(std::vector<std::string> args, const std::filesystem::path& dir) {
  static int runs = 0;
  if (std::find(args.begin(), args.end(), "--port") == args.end()) args.insert(args.end(), {"--port", "0"});
  if (std::find(args.begin(), args.end(), "--localiser") == args.end()) args.insert(args.end(), {"--localiser", "test"});
  args.push_back("--run-dir");
  args.push_back((dir / ("run-" + std::to_string(++runs))).string());
  return args;
}

}  // namespace pel::test
