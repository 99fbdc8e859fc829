#pragma once
// Where media comes from: "http://" and "https://" addresses are downloaded, "file://"
// addresses and plain paths are read from disk.
#include <functional>
#include <string>

namespace pel {

class World;

/// True for "http://" and "https://" addresses.
bool IsRemoteSource(const std::string& source);
/// The file path of a "file://" address or a plain path.
std::string LocalPathOf(const std::string& source);

/// Fetches the bytes at `source`. A remote one completes on the main loop when the download
/// ends; a local one completes before this returns. `done` gets ok, the bytes, and an error text.
void FetchMedia(World& world, const std::string& source,
                std::function<void(bool ok, std::string bytes, const std::string& error)> done);

}  // namespace pel
