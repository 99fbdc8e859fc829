#pragma once
// Told when a location answer names several maps.
#include <string>
#include <vector>

namespace pel {

class IVPASInitLocEventHandler {
 public:
  virtual ~IVPASInitLocEventHandler() = default;
  virtual void OnGetMultiMap(const std::vector<std::string>& mapTags) = 0;
};

}  // namespace pel
