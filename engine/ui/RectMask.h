#pragma once
// Clips the graphics below its object to its layout rectangle: they are drawn and hit only
// inside it (a scroll view's viewport, so rows scrolled out of view cannot be tapped).
#include "engine/core/Component.h"

namespace pel {

class RectMask : public Behaviour<RectMask> {};

}  // namespace pel
