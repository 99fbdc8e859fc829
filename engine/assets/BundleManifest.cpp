/*
 * Reads a bundle's table of contents and judges whether it is sound. The two steps are separate:
 * ReadManifest only parses, and CheckManifest then collects faults in the content as text, so a
 * caller needs both, in that order.
 */
#include "engine/assets/BundleManifest.h"

#include <algorithm>
#include <cctype>
#include <set>

#include "engine/assets/ZipArchive.h"

namespace pel {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

}  // namespace

bool IsArchivePath(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string::npos) return false;
  size_t start = 0;
  // "<=" lets the part after the last slash be tested too. "a/../b" fails at its second part,
  // while "a..b" passes because whole parts are compared.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

bool IsKnownAssetKind(const std::string& kind) {
  for (const char* known : {kAssetModel, kAssetTexture, kAssetMaterial, kAssetLayout, kAssetData}) {
    if (kind == known) return true;
  }
  return false;
}

std::vector<std::string> CheckManifest(const BundleManifest& manifest) {
  std::vector<std::string> problems;
  // Returns at once, so an oversized list is never walked.
  if (manifest.assets.size() > kMaxBundleAssets) {
    return {"the manifest lists " + std::to_string(manifest.assets.size()) + " assets, more than " +
            std::to_string(kMaxBundleAssets)};
  }
  std::set<std::string> names;
  for (size_t i = 0; i < manifest.assets.size(); ++i) {
    const BundleAsset& a = manifest.assets[i];
    std::string where = "asset " + std::to_string(i) + " \"" + a.name + "\"";
    if (a.name.empty()) problems.push_back("asset " + std::to_string(i) + " has no name");
    // Lowered because FindAsset ignores case: "Chair" and "chair" would otherwise hide one
    // another.
    if (!names.insert(Lower(a.name)).second) problems.push_back(where + " is named twice");
    if (!IsKnownAssetKind(a.kind)) problems.push_back(where + " has an unknown kind \"" + a.kind + "\"");
    if (!IsArchivePath(a.path)) problems.push_back(where + " has a path outside the archive: \"" + a.path + "\"");
    if (a.path == "manifest.json") problems.push_back(where + " cannot be the manifest itself");
  }
  return problems;
}

std::optional<BundleManifest> ReadManifest(const ZipReader& archive, std::string& error) {
  std::string text;
  if (!archive.Has("manifest.json")) {
    error = "no manifest.json";
    return std::nullopt;
  }
  // The limit goes to the read itself, so an oversized manifest never reaches the parser.
  if (!archive.Read("manifest.json", text, &error, kMaxManifestBytes)) return std::nullopt;
  std::optional<JsonValue> tree = JsonValue::Parse(text, &error);
  BundleManifest manifest;
  // FromValue returns an empty string on success; if Parse failed, `error` still holds its
  // message.
  if (tree) error = json_detail::FromValue(*tree, manifest);
  if (!tree || !error.empty()) {
    error = "manifest.json does not parse: " + error;
    return std::nullopt;
  }
  return manifest;
}

}  // namespace pel
