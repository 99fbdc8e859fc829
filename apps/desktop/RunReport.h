#pragma once
// The JSON report of a run: whether the floor loaded, what was placed where, what is awake and
// on screen at the end, the timeline.
#include <string>

#include "apps/desktop/PhonePositioning.h"
#include "engine/json/JsonValue.h"

namespace pel::desktop {

class Timeline;

/// What the module holds now. `outcome` is "ok" or the line the run ended with.
JsonValue BuildReport(bool loaded, const Timeline& timeline, const std::string& outcome,
                      const LocateSummary& locate = {});
/// Writes `report` to `path`; false with `error` set when it cannot.
bool WriteReport(const std::string& path, const JsonValue& report, std::string& error);

}  // namespace pel::desktop
