#include "positioning/client/VpasBinding.h"

#include "engine/core/World.h"

namespace pel {

VpasBinding CurrentVpasBinding() {
  switch (World::Get().application().platform()) {
    case RuntimePlatform::Android: return VpasBinding::Android;
    case RuntimePlatform::OSXPlayer:
    case RuntimePlatform::OSXEditor:
    case RuntimePlatform::WindowsPlayer:
    case RuntimePlatform::WindowsEditor: return VpasBinding::Desktop;
    default: return VpasBinding::None;
  }
}

}  // namespace pel
