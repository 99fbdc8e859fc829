// Bundles as they arrive from a download: the zip archive, its manifest and every asset in it.
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleManifest.h"
#include "engine/assets/ZipArchive.h"
#include "fuzz/FuzzQuiet.h"

// Takes the same bytes down two paths: first the zip reader, with the manifest and each member
// read directly, then the bundle loader, with each asset loaded by name. No result is checked; the
// target only looks for crashes.
PEL_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  if (auto archive = pel::ZipReader::OpenMemory(bytes)) {
    std::string error;
    if (std::optional<pel::BundleManifest> manifest = pel::ReadManifest(*archive, error)) pel::CheckManifest(*manifest);
    for (const std::string& name : archive->names()) {
      std::string member;
      archive->Read(name, member, &error, 16u << 20);
    }
  }
  if (auto bundle = pel::AssetBundle::LoadFromMemory(bytes)) {
    for (const std::string& name : bundle->GetAllAssetNames()) bundle->LoadAsset(name);
    // Unloading after each input keeps bundles from piling up in the long-running process.
    bundle->Unload(true);
  }
  return 0;
}
