// pelorin-backend: the operator backend stand-in and desktop debug server.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/text/Nearest.h"
#include "servers/backend/BackendServer.h"

namespace {

// Follows the link to the running binary, so the default paths don't depend on the directory it
// was started from; if the link can't be read, the current directory stands in.
std::filesystem::path ExecutableDir() {
  std::error_code error;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::filesystem::current_path() : exe.parent_path();
}

}  // namespace

int main(int argc, char** argv) {
  using namespace pel::backend_server;
  ParsedOptions parsed =
      ParseBackendOptions(std::vector<std::string>(argv + 1, argv + argc), DefaultBackendOptions(ExecutableDir()));
  if (parsed.help) {
    std::fputs(BackendUsage(), stdout);
    return 0;
  }
  if (!parsed.error.empty()) {
    std::fputs(pel::CommandLineError("pelorin-backend", parsed.error).c_str(), stderr);
    return 2;
  }

  // Blocked before any thread starts, so only the waiter below ever receives them.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  BackendServer server(parsed.options);
  std::string error;
  if (!server.Start(error)) {
    std::fprintf(stderr, "pelorin-backend: %s\n", error.c_str());
    return 1;
  }
  std::printf("pelorin-backend listening on %s\n", server.listenUrl().c_str());
  // Piped stdout is block-buffered, so without the flush a reader might not see this line while
  // the server runs.
  std::fflush(stdout);

  std::atomic<bool> signalled{false};
  std::thread waiter([&] {
    int signal = 0;
    sigwait(&signals, &signal);
    // Set before Stop, so when a signal ends Run, the check below already sees it.
    signalled = true;
    server.Stop();
  });
  const bool served = server.Run();
  // When Run ends on its own, the waiter still blocks in sigwait and join would hang; this SIGTERM
  // wakes it.
  if (!signalled) pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  return served ? 0 : 1;
}
