#include "apps/desktop/RunFolder.h"

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

namespace pel::desktop {
namespace fs = std::filesystem;
namespace {

/// The module's own folders among the packaged data: written by it, so never linked.
constexpr const char* kCache = "Cache";
constexpr const char* kStreamingAssets = "StreamingAssets";
constexpr const char* kScreenshots = "ScreenShot";

/// Links each entry of `from` into `to` except the `skipped` ones; false with `error` set on the
/// first that cannot be linked.
bool LinkEntries(const fs::path& from, const fs::path& to, std::initializer_list<std::string_view> skipped,
                 std::string& error) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(from, ec)) {
    const std::string name = entry.path().filename().string();
    if (std::find(skipped.begin(), skipped.end(), name) != skipped.end()) continue;
    // An earlier run's link, to this run's data.
    if (std::error_code none; fs::is_symlink(to / name, none)) fs::remove(to / name, ec);
    fs::create_symlink(fs::absolute(entry.path()), to / name, ec);
    if (ec) break;
  }
  if (ec) error = "cannot lay out the run folder's data from " + from.string() + ": " + ec.message();
  return !ec;
}

}  // namespace

bool RunFolder::Make(const std::string& given, std::string& error) {
  std::error_code ec;
  if (given.empty()) {
    std::string pattern = (fs::temp_directory_path(ec) / "pelorin-desktop-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
      error = "cannot make a run folder under the temporary folder";
      return false;
    }
    path_ = pattern;
    return true;
  }
  path_ = fs::absolute(given, ec);
  if (fs::exists(path_, ec) && !fs::is_empty(path_, ec)) {
    continued_ = fs::is_regular_file(logPath(), ec);
    if (!continued_) {
      error = "the run folder " + given + " is not empty and no run wrote it: give a new or an empty folder, or one a run wrote";
    }
    return continued_;
  }
  fs::create_directories(path_, ec);
  if (!fs::is_directory(path_, ec)) {
    error = "cannot make the run folder " + given;
    return false;
  }
  return true;
}

bool RunFolder::LinkData(const fs::path& data, const std::string& cache, std::string& error) const {
  std::error_code ec;
  if (!fs::is_directory(data, ec)) {
    error = "no data folder " + data.string();
    return false;
  }
  const fs::path view = dataPath();
  const fs::path streaming = view / kStreamingAssets;
  fs::create_directories(streaming, ec);
  // An earlier run's link to a shared cache goes; its own cache stays unless one is shared now.
  if (std::error_code none; !ec && fs::is_symlink(view / kCache, none)) fs::remove(view / kCache, ec);
  if (!ec && !cache.empty()) fs::remove_all(view / kCache, ec);
  if (!ec && cache.empty()) fs::create_directory(view / kCache, ec);
  if (!ec && !cache.empty()) {
    fs::create_directories(cache, ec);
    if (!ec) fs::create_directory_symlink(fs::absolute(cache), view / kCache, ec);
  }
  if (ec) {
    error = "cannot make the download cache " + (cache.empty() ? (view / kCache).string() : cache) + ": " + ec.message();
    return false;
  }
  if (!LinkEntries(data, view, {kCache, kStreamingAssets}, error)) return false;
  return !fs::is_directory(data / kStreamingAssets, ec) || LinkEntries(data / kStreamingAssets, streaming, {kScreenshots}, error);
}

std::string RunFolder::Relative(const std::string& file) const {
  const fs::path relative = fs::path(file).lexically_relative(path_);
  return relative.empty() || *relative.begin() == ".." ? file : relative.string();
}

}  // namespace pel::desktop
