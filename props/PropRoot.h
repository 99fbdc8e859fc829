#pragma once
// What the coupon props share about the placed item's root (the parent of the prop's object).
#include "engine/core/GameObject.h"

namespace pel {

/// The placed item's root of a prop, or null for a prop without parent.
GameObject* PropRootOf(Component& prop);

/// Deactivates the prop's root `seconds` from now. The wait runs on the application controller,
/// which stays active, so it happens even when the prop itself is switched off meanwhile.
void DeactivatePropRootLater(Component& prop, double seconds);

}  // namespace pel
