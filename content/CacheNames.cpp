/*
 * Turns download URLs into cache file names: pictures keep the readable last path element, while
 * models get a hash of the whole URL, query string included.
 */
#include "content/CacheNames.h"

#include <cstdint>

namespace pel {

std::optional<std::string> PictureCacheName(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  // Without a "/" the search gives npos, and npos + 1 wraps to 0, so the whole text becomes the
  // name.
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '\\') return std::nullopt;
  }
  return name;
}

std::string ModelCacheName(const std::string& url) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : url) {
    hash ^= c;
    hash *= 16777619u;
  }
  return std::to_string(static_cast<int32_t>(hash));
}

}  // namespace pel
