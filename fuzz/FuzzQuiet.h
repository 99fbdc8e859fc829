#pragma once
// Fuzz targets run millions of inputs that fail on purpose: the log would only slow them down.
#include "engine/core/Debug.h"

#define PEL_FUZZ_QUIET_LOG                             \
  extern "C" int LLVMFuzzerInitialize(int*, char***) { \
    pel::Debug::SetEnabled(false);                     \
    return 0;                                          \
  }
