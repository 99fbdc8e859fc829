#pragma once
// Text settings read when positioning starts; unset by default.
#include <optional>
#include <string>

#include "positioning/engine/ARSynSingleton.h"

namespace pel {

class ARConfig : public ARSynSingleton<ARConfig> {
 public:
  std::optional<std::string> ArMapKey;
  std::optional<std::string> ResourceId;
  std::optional<std::string> ProjectId;
  std::optional<std::string> Longitude;
  std::optional<std::string> Latitude;
};

}  // namespace pel
