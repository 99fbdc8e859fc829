/*
 * Keeps each callback pair in its binding before registering it with the native library, and
 * forwards the library's log text to the debug log.
 */
#include "positioning/engine/NativeBindings.h"

#include <string>

#include "positioning/engine/ARDebugBAR.h"

namespace pel {

void AndroidPlugins::RegisterCallbacks(OnTrackFrameCallBackFunc frame, OnGetLocationCallBackFunc location) {
  OnTrackFrameCallback = frame;
  OnGetLocationCallback = location;
  register_function_callback(frame);
  register_function_callback_getlocation(location);
}

void MacOSPlugins::RegisterCallbacks(OnTrackFrameCallBackFunc frame, OnGetLocationCallBackFunc location) {
  OnTrackFrameCallback = frame;
  OnGetLocationCallback = location;
  register_function_callback(frame);
  register_function_callback_getlocation(location);
}

void MacOSPlugins::ShowLog() { register_log_callback(LogCallback); }

void MacOSPlugins::LogCallback(const char* message, int32_t size) {
  ARDebugBAR::Log("SIZE = " + std::to_string(size));
  // The text is cut by length, so it needs no terminator; a null pointer or a size of zero or less
  // logs an empty string.
  ARDebugBAR::Log(message && size > 0 ? std::string(message, static_cast<size_t>(size)) : std::string());
}

}  // namespace pel
