#pragma once
// Packing, listing and unpacking ".pelorin" bundles.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/BundleManifest.h"
#include "engine/assets/ZipArchive.h"

namespace pel::content {

/// One member of a bundle being packed: its archive path and bytes.
using Member = std::pair<std::string, std::string>;

/// Writes the bundle `manifest` + `members` to `path`. Refuses (false, `error` set) a manifest
/// with problems or one naming a member that is not given.
bool PackBundle(const std::string& path, const BundleManifest& manifest, const std::vector<Member>& members,
                std::string* error = nullptr);
/// Packs the manifest file at `manifestPath`, reading each asset's member from the file of that
/// path relative to the manifest's folder.
bool PackManifestFile(const std::string& outPath, const std::string& manifestPath, std::string* error = nullptr);
/// Writes every member of the bundle at `path` under `folder` (created when missing). Refuses,
/// before writing anything, a bundle whose members add up to more than `maxTotalBytes` or whose
/// names cannot all be files there; a member that fails later leaves the ones before it whole
/// and no part of itself. `error` names the member.
bool UnpackBundle(const std::string& path, const std::string& folder, std::string* error = nullptr,
                  uint64_t maxTotalBytes = kMaxZipTotalBytes);

}  // namespace pel::content
