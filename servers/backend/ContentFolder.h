#pragma once
// The static content below "/content/": pictures, videos and bundles from one folder. Only
// regular files inside the folder are served; a path that leads out of it, also through a
// symbolic link, is as missing as a file that is not there.
#include <filesystem>
#include <optional>
#include <string>

namespace pel::backend_server {

struct ContentFile {
  std::string bytes;
  std::string contentType;
};

class ContentFolder {
 public:
  /// `root` need not exist yet: it is looked up on every request.
  explicit ContentFolder(std::filesystem::path root) : root_(std::move(root)) {}

  /// The file at `relative` (the request path after "/content/"); nullopt when it is outside the
  /// folder, missing, not a regular file or unreadable.
  std::optional<ContentFile> Read(const std::string& relative) const;
  /// The content type for a file name's extension; "application/octet-stream" when unknown.
  static std::string ContentTypeOf(const std::filesystem::path& file);

 private:
  std::optional<std::filesystem::path> Resolve(const std::string& relative) const;
  std::filesystem::path root_;
};

}  // namespace pel::backend_server
