/*
 * Turns a request path into a file's bytes and content type. Read has Resolve find the real file
 * below root_, reads that resolved path and takes the type from its extension. Each failure gives
 * the same nullopt, so a caller cannot tell a refused path from a missing one.
 */
#include "servers/backend/ContentFolder.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

namespace pel::backend_server {

namespace fs = std::filesystem;

std::optional<fs::path> ContentFolder::Resolve(const std::string& relative) const {
  // A NUL would end the name early at the system call, so the file opened would not be the one checked.
  if (relative.empty() || relative.find('\0') != std::string::npos) return std::nullopt;
  const fs::path requested(relative);
  if (requested.is_absolute()) return std::nullopt;
  std::error_code error;
  const fs::path root = fs::canonical(root_, error);
  if (error) return std::nullopt;
  // Both paths are canonical before they are compared, so no ".." or link is left in either; a
  // missing file fails here.
  const fs::path file = fs::canonical(root / requested, error);
  if (error || !fs::is_regular_file(file, error)) return std::nullopt;
  // Compares whole components: with root /srv/content, /srv/content-old/a.png differs at its last
  // folder and is refused, though the root is a prefix of its text.
  auto [rootEnd, fileAt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
  if (rootEnd != root.end()) return std::nullopt;
  return file;
}

std::optional<ContentFile> ContentFolder::Read(const std::string& relative) const {
  std::optional<fs::path> file = Resolve(relative);
  if (!file) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) return std::nullopt;
  // The type follows the resolved file, so a link a.txt to b.png is answered as image/png.
  return ContentFile{std::move(bytes).str(), ContentTypeOf(*file)};
}

std::string ContentFolder::ContentTypeOf(const fs::path& file) {
  static const std::map<std::string, std::string> types = {
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".mp4", "video/mp4"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
      {".ogg", "audio/ogg"},
      {".json", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".glb", "model/gltf-binary"},
      // A bundle is a zip archive with its manifest inside.
      {".pelorin", "application/zip"},
      {".zip", "application/zip"},
  };
  std::string extension = file.extension().string();
  // The table's keys are lower case, so ".JPG" must become ".jpg"; tolower is undefined for
  // negative char values, hence the unsigned char.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto type = types.find(extension);
  return type != types.end() ? type->second : "application/octet-stream";
}

}  // namespace pel::backend_server
