#pragma once
// An authored decoration component; it does nothing of its own.
#include "engine/core/Component.h"

namespace pel {

class FishMove : public Behaviour<FishMove> {};

}  // namespace pel
