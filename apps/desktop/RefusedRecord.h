#pragma once
// Content the module could not show: a floor or prop model, a picture, a video or a GIF it was
// given but could not use. Each goes on the timeline once, in one line with the item's name and
// the reason, and into the report's "refused".
#include <string>
#include <tuple>
#include <vector>

#include "engine/json/JsonValue.h"

namespace pel::desktop {

class Timeline;

/// The last part of an address, as the timeline names files.
std::string UrlFileName(const std::string& url);

class RefusedRecord {
 public:
  explicit RefusedRecord(Timeline& timeline) : timeline_(timeline) {}
  /// Notes that `item` (its name in the scene list) could not `verb` ("place", "show", "play")
  /// `url` for `reason`: "could not place 海报 (poster.pelorin): REASON". The same refusal again
  /// is not noted twice.
  void Add(const std::string& verb, const std::string& item, const std::string& url, const std::string& reason);
  /// The floor model refused, noted each time since the module fetches it again.
  void AddFloorModel(const std::string& url, const std::string& reason);
  /// Sets "refused": [{"item", "url", "reason"}], in the order they came.
  void AddTo(JsonValue& report) const;

 private:
  void Note(const std::string& item, const std::string& url, const std::string& reason, const std::string& line);

  Timeline& timeline_;
  std::vector<std::tuple<std::string, std::string, std::string>> refused_;
};

}  // namespace pel::desktop
