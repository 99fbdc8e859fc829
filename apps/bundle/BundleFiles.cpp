/*
 * Packs a manifest and its member files into one zip archive, and writes such an archive back out
 * as files. PackManifestFile gathers the members from disk and hands them to PackBundle, which
 * checks the manifest against them before the zip is written. UnpackBundle works in two passes: it
 * tests the total size and every file name first, then writes the members one by one. Failures
 * come back as false, and the caller may pass a null error string when the reason is not wanted.
 */
#include "apps/bundle/BundleFiles.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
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

// An empty file counts as read and leaves `out` empty; false means that the file did not open.
bool ReadFile(const std::filesystem::path& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  out = bytes.str();
  return true;
}

// Names are printed on one line whatever bytes they hold.
std::string Quoted(const std::string& name) {
  std::string out = "\"";
  // Unsigned, so bytes of 0x80 and above pass through unchanged as UTF-8 text and no negative
  // value reaches the hex format. A newline becomes \x0a and a quote \x22.
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Linux refuses longer names and paths; refusing them up front keeps the message clear.
constexpr size_t kMaxNamePart = 255;
constexpr size_t kMaxPath = 4000;

std::optional<std::string> UnpackProblem(const std::vector<std::string>& files) {
  std::set<std::string> fileSet(files.begin(), files.end());
  for (const auto& name : files) {
    if (!IsArchivePath(name)) return "member " + Quoted(name) + " would land outside the folder";
    if (name.size() > kMaxPath) return "member " + Quoted(name) + " has a path longer than " + std::to_string(kMaxPath) + " bytes";
    size_t start = 0;
    // Walks the name part by part while `prefix` grows from its start: "a/b.txt" is tested as "a",
    // then as "a/b.txt".
    while (start < name.size()) {
      size_t slash = name.find('/', start);
      if (slash == std::string::npos) slash = name.size();
      if (slash - start > kMaxNamePart) {
        return "member " + Quoted(name) + " has a name part longer than " + std::to_string(kMaxNamePart) + " bytes";
      }
      std::string prefix = name.substr(0, slash);
      if (prefix == "." || prefix.ends_with("/.")) return "member " + Quoted(name) + " has a \".\" part";
      // The full name is left out of this test because it is in the set itself. With members "a"
      // and "a/b", the prefix "a" of the second is a file, so no folder can be made there.
      if (slash < name.size() && fileSet.count(prefix)) {
        return "member " + Quoted(name) + " needs a folder where member " + Quoted(prefix) + " is a file";
      }
      start = slash + 1;
    }
  }
  return std::nullopt;
}

// Written a piece at a time as it is inflated, so a member never sits whole in memory; one that
// fails half-way is removed, so no file holds part of a member.
bool WriteMember(const ZipReader& archive, const std::filesystem::path& folder, const std::string& name,
                 std::string* error) {
  auto refuse = [&](const std::string& why) { return Fail(error, "member " + Quoted(name) + " cannot be written: " + why); };
  std::filesystem::path out = folder / name;
  std::error_code ec;
  std::filesystem::create_directories(out.parent_path(), ec);
  if (ec) return refuse(ec.message());
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  if (!file) return refuse(std::filesystem::is_directory(out, ec) ? "a folder of that name is there" : "the file does not open");
  std::string damaged;
  const bool read = archive.ReadPieces(
      name,
      [&file](std::string_view piece) {
        return static_cast<bool>(file.write(piece.data(), static_cast<std::streamsize>(piece.size())));
      },
      &damaged);
  // Buffered bytes may fail to reach the disk only at the flush, so it counts as part of the
  // write.
  if (read && file.flush()) return true;
  // Taken before close() can change the stream's state. A stream still good here means that
  // reading the archive failed and `damaged` is the message to pass on; otherwise writing the file
  // failed.
  const bool written = static_cast<bool>(file);
  file.close();
  std::filesystem::remove(out, ec);
  return written ? Fail(error, damaged) : refuse("the file cannot be written in full");
}

}  // namespace

bool PackBundle(const std::string& path, const BundleManifest& manifest, const std::vector<Member>& members,
                std::string* error) {
  std::vector<std::string> problems = CheckManifest(manifest);
  if (!problems.empty()) return Fail(error, problems.front());
  std::set<std::string> given;
  for (const auto& m : members) given.insert(m.first);
  // Each asset must have its member, but members that no asset names are packed too.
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
  // A bare "manifest.json" has an empty parent, so its assets are read relative to the working
  // directory.
  std::filesystem::path folder = std::filesystem::path(manifestPath).parent_path();
  std::vector<Member> members;
  std::set<std::string> read;
  for (const auto& asset : manifest->assets) {
    // Assets may share a path; its file is read and packed once.
    if (!read.insert(asset.path).second) continue;
    std::string bytes;
    if (!IsArchivePath(asset.path)) return Fail(error, "asset \"" + asset.name + "\" has a path outside its folder");
    if (!ReadFile(folder / asset.path, bytes)) return Fail(error, "cannot read " + (folder / asset.path).string());
    members.emplace_back(asset.path, std::move(bytes));
  }
  return PackBundle(outPath, *manifest, members, error);
}

bool UnpackBundle(const std::string& path, const std::string& folder, std::string* error, uint64_t maxTotalBytes) {
  auto archive = ZipReader::OpenFile(path, error);
  if (!archive) return false;
  if (archive->TotalSize() > maxTotalBytes) {
    return Fail(error, path + ": its members add up to " + std::to_string(archive->TotalSize()) + " bytes, more than " +
                           std::to_string(maxTotalBytes));
  }
  std::vector<std::string> files;
  for (const auto& name : archive->names()) {
    // Folder entries are skipped, since WriteMember creates the folders that a file needs.
    if (!name.empty() && name.back() != '/') files.push_back(name);
  }
  // Every name is checked before anything is written, so a refused bundle leaves the folder as it was.
  if (std::optional<std::string> why = UnpackProblem(files)) return Fail(error, *why);
  for (const auto& name : files) {
    if (!WriteMember(*archive, std::filesystem::path(folder), name, error)) return false;
  }
  return true;
}

}  // namespace pel::content
