#pragma once
// Pictures of a run, written into one folder: "NNN-event.png" for each event in the order they
// come (NNN counting from 001), and pictures under names of their own (for example "map.png").
// Encoding and writing happen on a worker thread, in order, so a picture costs the frame only a
// copy. Keeps the list of files written, for a run's report.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/OrderedWorker.h"
#include "engine/render/Texture.h"

namespace pel {

class PictureLog {
 public:
  /// Writes into `folder`, made when missing.
  explicit PictureLog(std::string folder);

  /// Writes `picture` (copied at once) as the next "NNN-event.png"; the event's name keeps its
  /// lower-case letters, digits and '-' (anything else becomes '-'). Returns the file name, or
  /// empty (one log line) when the folder cannot take it; a write that fails later is logged
  /// and left out of pictures().
  std::string Add(const std::string& event, const Texture& picture);
  /// Writes `picture` as `fileName` (a plain name ending in ".png"); empty when refused.
  std::string AddNamed(const std::string& fileName, const Texture& picture);

  const std::string& folder() const { return folder_; }
  /// File names written so far, in order; waits for the pictures still being written.
  const std::vector<std::string>& pictures();
  /// Why each picture left out of pictures() was ("picture NAME not written: WHY"), in order.
  const std::vector<std::string>& failures() const { return failures_; }

  /// `event` as it appears in a file name: its words, lower case, joined by "-" ("Coupon granted!"
  /// gives "coupon-granted", "导览员 lights up" "导览员-lights-up"); bytes that are not UTF-8 are
  /// dropped.
  static std::string FileSafe(const std::string& event);

 private:
  std::string Write(const std::string& fileName, const Texture& picture);
  std::string folder_;
  std::vector<std::string> pictures_;
  std::vector<std::string> failures_;
  int next_ = 1;
  std::mutex mutex_;
  /// Names whose write failed on the worker, with the log line, told on the main loop.
  std::vector<std::pair<std::string, std::string>> failed_;
  /// Last, so it ends (writing what is queued) before the fields its tasks use.
  OrderedWorker worker_;
};

}  // namespace pel
