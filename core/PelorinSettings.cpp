/*
 * Holds one process-wide settings value and reads candidates from JSON files. Load only returns
 * what it parsed; the value in force changes when the caller passes the result to Set.
 */
#include "core/PelorinSettings.h"

#include <fstream>
#include <sstream>

#include "engine/core/Debug.h"

namespace pel {
namespace {
PelorinSettings& Slot() {
  static PelorinSettings settings;
  return settings;
}
}  // namespace

const PelorinSettings& PelorinSettings::Current() { return Slot(); }

// References obtained from Current stay valid but show the new values.
void PelorinSettings::Set(PelorinSettings settings) { Slot() = std::move(settings); }

std::optional<PelorinSettings> PelorinSettings::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Debug::LogError("settings file cannot be read: " + path);
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return FromJson<PelorinSettings>(text.str());
}

}  // namespace pel
