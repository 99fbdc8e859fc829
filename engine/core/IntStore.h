#pragma once
// The persistent integer store: a few named integers that survive a restart.
#include <map>
#include <string>

namespace pel {

class IntStore {
 public:
  /// Reads `path` if it exists; a missing or unreadable file starts empty (with one log line).
  explicit IntStore(std::string path);

  int GetInt(const std::string& key, int defaultValue = 0) const;
  /// Sets and saves at once, so a crash loses at most this change.
  void SetInt(const std::string& key, int value);
  bool HasKey(const std::string& key) const { return values_.count(key) != 0; }
  void DeleteKey(const std::string& key) { values_.erase(key); }
  /// Writes all values through a PendingFile: a crash mid-write leaves the previous file whole. Returns false, with a log line, if it could not be written.
  bool Save() const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::map<std::string, int> values_;
};

}  // namespace pel
