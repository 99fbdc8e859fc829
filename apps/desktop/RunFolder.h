#pragma once
// The folder a run writes into, and nothing else: the module's data folder (its download cache
// and screenshots beside links to the read-only packaged data), its persisted state, the
// in-process backend's database and the module's log. Made fresh under the system's temporary
// folder unless given, and kept, so that two runs never share anything by accident; given again,
// the next run goes on with it.
#include <filesystem>
#include <string>

namespace pel::desktop {

class RunFolder {
 public:
  /// Makes `given` (a folder that does not exist yet, or an empty one), or a fresh
  /// "pelorin-desktop-XXXXXX" under the temporary folder when `given` is empty; a folder an
  /// earlier run wrote is gone on with, as an app restarted (its state, cache and database). False
  /// with `error` set when it cannot, or when `given` holds files of no run.
  bool Make(const std::string& given, std::string& error);
  /// Lays out the module's data folder as a view of the packaged `data`: each of its entries
  /// linked, except the download cache (a folder of the run's own, or a link to `cache` when
  /// given, made when missing) and the screenshots among the streaming assets. False with
  /// `error` set when it cannot.
  bool LinkData(const std::filesystem::path& data, const std::string& cache, std::string& error) const;

  const std::filesystem::path& path() const { return path_; }
  /// Whether an earlier run wrote the folder.
  bool continued() const { return continued_; }
  std::filesystem::path dataPath() const { return path_ / "data"; }
  std::filesystem::path persistentPath() const { return path_ / "persistent"; }
  std::filesystem::path logPath() const { return path_ / "pelorin-desktop.log"; }
  std::filesystem::path backendDb() const { return path_ / "backend.sqlite"; }
  /// `file` relative to this folder when it lies in it, else as it is.
  std::string Relative(const std::string& file) const;

 private:
  std::filesystem::path path_;
  bool continued_ = false;
};

}  // namespace pel::desktop
