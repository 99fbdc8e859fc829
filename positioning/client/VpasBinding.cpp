/*
 * Picks the native binding in two steps. A specific platform in ARGlobalDefs settles it at once,
 * so Ios gives None whatever the world reports; the generic Desktop value falls through to the
 * world's platform, where for example Android gives the Android binding.
 */
#include "positioning/client/VpasBinding.h"

#include "engine/core/World.h"
#include "positioning/engine/ARGlobalDefs.h"

namespace pel {

VpasBinding CurrentVpasBinding() {
  switch (ARGlobalDefs::gPlatform) {
    case ARPlatform::Android: return VpasBinding::Android;
    case ARPlatform::EditorMac:
    case ARPlatform::EditorWin: return VpasBinding::Desktop;
    case ARPlatform::Ios: return VpasBinding::None;
    case ARPlatform::Desktop: break;
  }
  // Until a facade picks the package's platform, the world's platform decides.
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
