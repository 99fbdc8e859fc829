#pragma once
// File names in the download cache.
#include <optional>
#include <string>

namespace pel {

/// A picture's cache name: the text after the last "/" of the URL, without query string or
/// fragment. Nothing for names that are empty, "." or "..", or hold "\" or control characters,
/// so a URL can never name a file outside the cache folder.
std::optional<std::string> PictureCacheName(const std::string& url);

/// A model bundle's cache name: the signed decimal text of the FNV-1a 32-bit hash of the URL.
std::string ModelCacheName(const std::string& url);

}  // namespace pel
