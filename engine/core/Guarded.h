#pragma once
// Runs a component hook so that an exception it throws is logged, never carried further.
#include <exception>
#include <string>

#include "engine/core/Debug.h"

namespace pel {

template <class F>
void Guarded(const char* what, F&& call) {
  try {
    call();
  } catch (const std::exception& e) {
    Debug::LogException(std::string(what) + ": " + e.what());
  } catch (...) {
    Debug::LogException(std::string(what) + ": unknown exception");
  }
}

}  // namespace pel
