#pragma once
// A file written whole under a temporary name beside its place, which takes its name only when
// committed: an interrupted or failed write (a kill, a full or read-only disk) never leaves a part
// of a file under the name.
#include <string>
#include <string_view>

namespace pel {

class PendingFile {
 public:
  /// Writes `bytes` beside `path`; written() says whether all of them reached the disk. `durable`
  /// also waits until they are on the device, so a power cut cannot leave an empty file under the
  /// name either (what can be fetched again need not wait).
  PendingFile(std::string path, std::string_view bytes, bool durable = true);
  /// Removes the temporary file unless it was committed.
  ~PendingFile();
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;

  bool written() const { return written_; }
  /// Where the bytes are until Commit.
  const std::string& temporaryPath() const { return temporary_; }
  /// Gives the written file its name, replacing what was there; false when it cannot.
  bool Commit();
  /// Why the write or the commit failed.
  const std::string& error() const { return error_; }

 private:
  std::string path_;
  std::string temporary_;
  std::string error_;
  bool written_ = false;
  bool committed_ = false;
};

/// Writes `bytes` as the file `path` through a PendingFile; false with `error` set when it cannot.
bool WriteFileWhole(const std::string& path, std::string_view bytes, std::string* error = nullptr);

}  // namespace pel
