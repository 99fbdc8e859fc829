/*
 * Runs the backend program on a database file in the given folder and learns its address from the
 * first line it prints, which also serves as the sign that it is ready.
 */
#include "tests/support/BackendProcess.h"

namespace pel::test {
namespace {

std::vector<std::string> Arguments(const std::filesystem::path& dir, const std::string& contentDir, int port,
                                   const std::string& publicUrl) {
  std::vector<std::string> args = {"--port", std::to_string(port), "--db", (dir / "backend.sqlite").string(),
                                   "--seed", PELORIN_SAMPLE_SEED,   "--content", contentDir};
  if (!publicUrl.empty()) args.insert(args.end(), {"--public-url", publicUrl});
  return args;
}

}  // namespace

BackendProcess::BackendProcess(const std::filesystem::path& dir, const std::string& contentDir, int port,
                               const std::string& publicUrl)
    : process_(PELORIN_BACKEND_BIN, Arguments(dir, contentDir, port, publicUrl)) {
  std::string line;
  const std::string prefix = "pelorin-backend listening on ";
  // Waits up to ten seconds. A timeout, an early exit or any other first line leaves base_ empty.
  if (process_.ReadLine(line, 10000) && line.rfind(prefix, 0) == 0) base_ = line.substr(prefix.size());
}

}  // namespace pel::test
