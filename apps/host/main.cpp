// pelorin-host: the host side of the module's protocol over standard input and output, so a
// host-app team can check their side against the module. Built only on the C interface.
//
// In:  {"receiver":"SendEnToUnity","payload":"<JSON text>"}   a host message
//      {"wait":0.5}                                            real seconds before the next line
//                                                              (over at once at the end of input)
// Out: {"kind":"unityCallEn","payload":""}  {"toast":"..."}  {"java":"<class>","method":"<name>","args":[...]}
#include <pelorin/pelorin.h>

#include "apps/host/HostInput.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "engine/text/Nearest.h"

namespace {

using Json = nlohmann::ordered_json;
// Input lines need no key order, and a tree-map keeps a line of many keys cheap to read.
using InputJson = nlohmann::json;

std::mutex g_outputMutex;

void WriteLine(const Json& line) {
  std::lock_guard lock(g_outputMutex);
  std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace);
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void OnNativeCall(void*, const char* kind, const char* payload) { WriteLine({{"kind", kind}, {"payload", payload}}); }
void OnToast(void*, const char* message) { WriteLine({{"toast", message}}); }
void OnJavaCall(void*, const char* className, const char* method, const char* argsJson) {
  Json args = Json::parse(argsJson, nullptr, false);
  WriteLine({{"java", className}, {"method", method}, {"args", args.is_discarded() ? Json::array() : args}});
}

struct Options {
  std::string platform = "desktop";
  bool desktopTestMode = false;
  std::string settingsFile;
  std::string logFile;
};

const char kUsage[] =
    "usage: pelorin-host [--platform android|iphone|desktop] [--desktop-test-mode]\n"
    "                    [--settings FILE] [--log FILE]\n"
    "Speaks the host protocol over standard input and output, one JSON line each way.\n"
    "In:  {\"receiver\":\"SendEnToUnity\",\"payload\":\"<JSON text>\"}   a host message\n"
    "     {\"wait\":SECONDS}                                       real seconds before the next line\n"
    "Out: {\"kind\":...,\"payload\":...}  {\"toast\":...}  {\"java\":...,\"method\":...,\"args\":[...]}\n"
    "  --platform P         the platform the module believes it runs on (default desktop)\n"
    "  --desktop-test-mode  the module's desktop test mode\n"
    "  --settings FILE      the module's settings file (JSON)\n"
    "  --log FILE           the module's log lines (default: standard error)\n"
    "  --help               this text\n";

/// Reads the command line into `options`; an empty text, or what is wrong in one line.
std::string ParseOptions(int argc, char** argv, Options& options, bool& help) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    if (arg == "--help" || arg == "-h") {
      help = true;
    } else if (arg == "--platform") {
      if (!value(options.platform) ||
          (options.platform != "android" && options.platform != "iphone" && options.platform != "desktop")) {
        return "--platform takes android, iphone or desktop";
      }
    } else if (arg == "--desktop-test-mode") {
      options.desktopTestMode = true;
    } else if (arg == "--settings" || arg == "--log") {
      if (!value(arg == "--log" ? options.logFile : options.settingsFile)) return arg + " needs a file name";
    } else if (arg.starts_with("-")) {
      return pel::UnknownOptionLine(arg, {"--platform", "--desktop-test-mode", "--settings", "--log", "--help"});
    } else {
      return "unexpected argument \"" + arg + "\"";
    }
  }
  return "";
}

// The module's own limits on a JSON text: a line beyond them is skipped before it is parsed.
constexpr size_t kMaxLineBytes = 1024 * 1024;
constexpr int kMaxLineDepth = 512;
// A longer wait is cut to this, so a typo cannot hang a script for days.
constexpr double kMaxWaitSeconds = 3600;

/// Deepest nesting of arrays and objects (brackets inside strings skipped).
int NestingDepth(const std::string& text) {
  int depth = 0, deepest = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') inString = true;
    if (c == '[' || c == '{') deepest = std::max(deepest, ++depth);
    if (c == ']' || c == '}') --depth;
  }
  return deepest;
}

void Skip(const std::string& why, const std::string& line) {
  const size_t shown = 200;
  std::string start = line.size() > shown ? line.substr(0, shown) + "..." : line;
  std::fprintf(stderr, "pelorin-host: %s, line skipped: %s\n", why.c_str(), start.c_str());
}

/// The seconds of a "wait" line; negative when it is refused.
double WaitSeconds(const InputJson& wait, const std::string& line) {
  double seconds = wait.is_number() ? wait.get<double>() : -1;
  if (!std::isfinite(seconds) || seconds < 0) {
    Skip("\"wait\" needs a finite, non-negative number of seconds", line);
    return -1;
  }
  if (seconds > kMaxWaitSeconds) {
    std::fprintf(stderr, "pelorin-host: \"wait\" cut to %.0f seconds\n", kMaxWaitSeconds);
    return kMaxWaitSeconds;
  }
  return seconds;
}

/// Hands one input line to the module; returns the seconds to wait before the next one.
double HandleLine(pelorin_module* module, const std::string& line) {
  if (line.find_first_not_of(" \t\r") == std::string::npos) return 0;
  if (NestingDepth(line) > kMaxLineDepth) {
    Skip("nested deeper than " + std::to_string(kMaxLineDepth) + " levels", line);
    return 0;
  }
  InputJson input = InputJson::parse(line, nullptr, false);
  if (input.is_discarded() || !input.is_object()) {
    Skip("not a JSON object", line);
    return 0;
  }
  if (input.contains("wait")) return std::max(0.0, WaitSeconds(input["wait"], line));
  if (!input.contains("receiver") || !input["receiver"].is_string() || !input.contains("payload") ||
      !input["payload"].is_string()) {
    Skip("a message needs \"receiver\" and \"payload\" texts", line);
    return 0;
  }
  std::string receiver = input["receiver"];
  std::string payload = input["payload"];
  if (pelorin_send_message(module, receiver.c_str(), payload.c_str()) != 0) {
    std::fprintf(stderr, "pelorin-host: unknown receiver %s, line skipped\n", receiver.c_str());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  pel::host::HostInput::TakeSignals();
  Options options;
  bool help = false;
  const std::string error = ParseOptions(argc, argv, options, help);
  if (help && error.empty()) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (!error.empty()) {
    std::fputs(pel::CommandLineError("pelorin-host", error).c_str(), stderr);
    return 2;
  }
  pelorin_settings settings{};
  settings.platform = options.platform.c_str();
  settings.desktop_test_mode = options.desktopTestMode ? 1 : 0;
  settings.settings_file = options.settingsFile.empty() ? nullptr : options.settingsFile.c_str();
  settings.log_file = options.logFile.empty() ? nullptr : options.logFile.c_str();
  pelorin_module* module = pelorin_create(&settings);
  if (!module) {
    std::fprintf(stderr, "pelorin-host: the module could not be created\n");
    return 1;
  }
  pelorin_host_callbacks callbacks{};
  callbacks.native_call = OnNativeCall;
  callbacks.toast = OnToast;
  callbacks.java_call = OnJavaCall;
  pelorin_set_host(module, &callbacks);

  // The frame loop keeps running while input is read, as in a host app.
  std::atomic<bool> inputEnded{false};
  pel::host::HostInput input(kMaxLineBytes);
  std::thread reader([&] {
    std::string line;
    bool tooLong = false;
    while (input.Next(line, tooLong)) {
      if (tooLong) {
        Skip("longer than " + std::to_string(kMaxLineBytes) + " bytes", line);
        continue;
      }
      double wait = HandleLine(module, line);
      if (wait > 0) input.Wait(wait);
    }
    inputEnded = true;
  });
  int framesAfterInput = 0;
  struct Loop {
    std::atomic<bool>* ended;
    int* after;
  } loop{&inputEnded, &framesAfterInput};
  // A few frames after the end of input let the last messages take effect.
  pelorin_run(
      module,
      [](void* user) {
        auto* l = static_cast<Loop*>(user);
        if (!l->ended->load()) return 1;
        return ++*l->after <= 6 ? 1 : 0;
      },
      &loop);
  reader.join();
  pelorin_destroy(module);
  return 0;
}
