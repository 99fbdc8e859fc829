#pragma once
// Pictures of a run, written into one folder: "NNN-event.png" for each event in the order they
// come (NNN counting from 001), and pictures under names of their own (for example "map.png").
// Keeps the list of files written, for a run's report.
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace pel {

class PictureLog {
 public:
  /// Writes into `folder`, made when missing.
  explicit PictureLog(std::string folder);

  /// Writes `picture` as the next "NNN-event.png"; the event's name keeps its lower-case
  /// letters, digits and '-' (anything else becomes '-'). Returns the file name, or empty (one
  /// log line) when the file cannot be written.
  std::string Add(const std::string& event, const Texture& picture);
  /// Writes `picture` as `fileName` (a plain name ending in ".png"); empty when refused or failed.
  std::string AddNamed(const std::string& fileName, const Texture& picture);

  const std::string& folder() const { return folder_; }
  /// File names written so far, in order.
  const std::vector<std::string>& pictures() const { return pictures_; }

  /// `event` as it appears in a file name ("coupon granted" gives "coupon-granted").
  static std::string FileSafe(const std::string& event);

 private:
  std::string Write(const std::string& fileName, const Texture& picture);
  std::string folder_;
  std::vector<std::string> pictures_;
  int next_ = 1;
};

}  // namespace pel
