/*
 * Joins a scheme, the web host read from the current settings at the time of the call, and a fixed
 * page path into the base address of a web page.
 */
#include "backend/PelorinConfig.h"

#include "core/PelorinSettings.h"

namespace pel {
namespace {
// Ends in an open `storeId=`, so the id has to follow the returned text directly.
constexpr const char* kStorePage = "/AR/pelorin-ar-web/index.html#/ar/storeCard?storeId=";
constexpr const char* kGuidePage = "/AR/pelorin-ar-web/index.html#/ar/arGuide";
}  // namespace

std::string PelorinConfig::webStorePath_Test() { return "http://" + PelorinSettings::Current().webTestHost + kStorePage; }
std::string PelorinConfig::webStorePath_Pro() { return "https://" + PelorinSettings::Current().webProHost + kStorePage; }
std::string PelorinConfig::webVideoPath_Test() { return "http://" + PelorinSettings::Current().webTestHost + kGuidePage; }
std::string PelorinConfig::webVideoPath_Pro() { return "https://" + PelorinSettings::Current().webProHost + kGuidePage; }

}  // namespace pel
