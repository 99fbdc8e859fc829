#include "apps/bundle/BundleFiles.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "engine/assets/ZipArchive.h"
#include "engine/json/JsonRecord.h"

namespace pel::content {
namespace {

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool ReadFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  out = bytes.str();
  return true;
}

}  // namespace

bool PackBundle(const std::string& path, const BundleManifest& manifest, const std::vector<Member>& members,
                std::string* error) {
  std::vector<std::string> problems = CheckManifest(manifest);
  if (!problems.empty()) return Fail(error, problems.front());
  std::set<std::string> given;
  for (const auto& m : members) given.insert(m.first);
  for (const auto& asset : manifest.assets) {
    if (!given.count(asset.path)) return Fail(error, "asset \"" + asset.name + "\" names a missing member \"" + asset.path + "\"");
  }
  std::vector<Member> all{{"manifest.json", ToJson(manifest)}};
  all.insert(all.end(), members.begin(), members.end());
  return WriteZipFile(path, all, error);
}

bool PackManifestFile(const std::string& outPath, const std::string& manifestPath, std::string* error) {
  std::string text;
  if (!ReadFile(manifestPath, text)) return Fail(error, "cannot read " + manifestPath);
  auto manifest = FromJson<BundleManifest>(text);
  if (!manifest) return Fail(error, manifestPath + " is not a bundle manifest");
  std::filesystem::path folder = std::filesystem::path(manifestPath).parent_path();
  std::vector<Member> members;
  std::set<std::string> read;
  for (const auto& asset : manifest->assets) {
    if (!read.insert(asset.path).second) continue;
    std::string bytes;
    if (!IsArchivePath(asset.path)) return Fail(error, "asset \"" + asset.name + "\" has a path outside its folder");
    if (!ReadFile(folder / asset.path, bytes)) return Fail(error, "cannot read " + (folder / asset.path).string());
    members.emplace_back(asset.path, std::move(bytes));
  }
  return PackBundle(outPath, *manifest, members, error);
}

bool UnpackBundle(const std::string& path, const std::string& folder, std::string* error) {
  auto archive = ZipReader::OpenFile(path, error);
  if (!archive) return false;
  for (const auto& name : archive->names()) {
    if (name.empty() || name.back() == '/') continue;
    if (!IsArchivePath(name)) {
      return Fail(error, "member \"" + name + "\" would land outside " + folder);
    }
    std::string bytes;
    if (!archive->Read(name, bytes, error)) return false;
    std::filesystem::path out = std::filesystem::path(folder) / name;
    std::filesystem::create_directories(out.parent_path());
    std::ofstream file(out, std::ios::binary);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) return Fail(error, "cannot write " + out.string());
  }
  return true;
}

}  // namespace pel::content
