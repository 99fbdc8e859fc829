/*
 * Reads both salts from the current PelorinSettings at each call, so nothing is cached here.
 */
#include "positioning/client/ARConfigKey.h"

#include "core/PelorinSettings.h"

namespace pel {

const std::string& ARConfigKey::gArVpsSaltFigure() { return PelorinSettings::Current().arVpsSaltFigure; }

const std::string& ARConfigKey::gArPoiIdSaltFigure() { return PelorinSettings::Current().arPoiIdSaltFigure; }

}  // namespace pel
