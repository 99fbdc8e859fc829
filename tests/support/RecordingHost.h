#pragma once
// A host that records every call the module makes of it.
#include <string>
#include <utility>
#include <vector>

#include "engine/host/HostBridge.h"

namespace pel::test {

class RecordingHost : public HostBridge {
 public:
  struct NativeCall {
    std::string kind;
    std::string payload;
  };
  void CallNative(const std::string& kind, const std::string& payload) override { calls.push_back({kind, payload}); }
  void RunOnUiThread(std::function<void()> task) override {
    ++uiThreadTasks;
    task();
  }
  void ShowToast(const std::string& message) override { toasts.push_back(message); }
  void CallJava(const std::string& className, const std::string& method, const std::vector<std::string>& args) override {
    javaCalls.push_back({className, method, args});
  }
  /// The kinds of the native calls so far, in order.
  std::vector<std::string> Kinds() const {
    std::vector<std::string> kinds;
    for (const auto& c : calls) kinds.push_back(c.kind);
    return kinds;
  }

  struct JavaCall {
    std::string className;
    std::string method;
    std::vector<std::string> args;
  };
  std::vector<NativeCall> calls;
  std::vector<std::string> toasts;
  std::vector<JavaCall> javaCalls;
  int uiThreadTasks = 0;
};

}  // namespace pel::test
