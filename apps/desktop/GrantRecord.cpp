/*
 * Turns each grant reported through GrantResults::observer into a stored entry and one timeline
 * line.
 */
#include "apps/desktop/GrantRecord.h"

#include "apps/desktop/Timeline.h"

namespace pel::desktop {
namespace {

/// The text on one timeline line: line breaks written as "\n".
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) line += c == '\n' ? std::string("\\n") : std::string(1, c);
  return line;
}

}  // namespace

GrantRecord::GrantRecord(Timeline& timeline) {
  // The callback holds this object and the timeline by address, so the timeline must outlive the
  // record.
  GrantResults::observer = [this, &timeline](const GrantShown& shown) {
    grants_.push_back(shown);
    timeline.Add("grant " + shown.prop + ": coupon " + std::to_string(shown.couponId) +
                 (shown.granted ? " granted" : " not granted") + ", shown \"" + OneLine(shown.shown) + "\"");
  };
}

// Emptying the slot keeps a later grant from calling into the destroyed record.
GrantRecord::~GrantRecord() { GrantResults::observer = nullptr; }

}  // namespace pel::desktop
