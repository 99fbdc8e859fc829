/*
 * Keeps one host per world in a HostSlot service, which starts with a silent host, so HostOf has
 * something to return before SetHost is called.
 */
#include "engine/host/HostBridge.h"

#include "engine/core/World.h"

namespace pel {
namespace {

class SilentHost : public HostBridge {
 public:
  void CallNative(const std::string&, const std::string&) override {}
  bool HasCurrentActivity() const override { return false; }
  void ShowToast(const std::string&) override {}
  void CallJava(const std::string&, const std::string&, const std::vector<std::string>&) override {}
};

/// Holds the host as a world service.
struct HostSlot {
  explicit HostSlot(World&) : host(std::make_shared<SilentHost>()) {}
  std::shared_ptr<HostBridge> host;
};

}  // namespace

HostBridge& HostOf(World& world) { return *world.Service<HostSlot>().host; }

void SetHost(World& world, std::shared_ptr<HostBridge> host) {
  // Null puts a silent host back, so the slot is not left empty.
  world.Service<HostSlot>().host = host ? std::move(host) : std::make_shared<SilentHost>();
}

}  // namespace pel
