#pragma once
// A navigation notification carrying the destination's object to any number of listeners.
#include "engine/core/GameObject.h"
#include "engine/ui/UIEvent.h"

namespace pel {

class NavigationEvent : public UIEvent<GameObject*> {};

}  // namespace pel
