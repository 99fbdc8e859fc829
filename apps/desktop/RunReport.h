#pragma once
// The JSON report of a run: whether the floor loaded, what was placed where, what is awake and
// on screen at the end, the coupon grants, the games played, the timeline.
#include <string>
#include <vector>

#include "apps/desktop/PhonePositioning.h"
#include "engine/json/JsonValue.h"
#include "props/GrantResults.h"

namespace pel::desktop {

class Timeline;

/// What the module holds now, with the coupon grants the user saw, the games the scenario played
/// and how positioning went. `outcome` is "ok" or the line the run ended with.
JsonValue BuildReport(bool loaded, const Timeline& timeline, const std::string& outcome,
                      const std::vector<GrantShown>& grants, const JsonValue& games,
                      const LocateSummary& locate = {});
/// Writes `report` to `path`; false with `error` set when it cannot.
bool WriteReport(const std::string& path, const JsonValue& report, std::string& error);

}  // namespace pel::desktop
