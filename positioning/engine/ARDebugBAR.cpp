/*
 * Forwards messages to Debug while gIsLog is on; errors also carry the call stack, which is
 * gathered only in that case.
 */
#include "positioning/engine/ARDebugBAR.h"

#include <execinfo.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Debug.h"

namespace pel {
namespace {

/// The call stack above LogError, one frame a line.
std::string CallerStack() {
  void* frames[32];
  const int count = backtrace(frames, 32);
  // backtrace_symbols returns one malloc block, so a single free releases the names; on failure it
  // is null and the loop below does not run.
  std::unique_ptr<char*, decltype(&std::free)> names(backtrace_symbols(frames, count), std::free);
  std::string stack;
  // Starts at 2 to leave out the frames of CallerStack and LogError themselves.
  for (int i = 2; names && i < count; ++i) stack += std::string(names.get()[i]) + "\n";
  return stack;
}

}  // namespace

void ARDebugBAR::Log(const std::string& message) {
  if (gIsLog) Debug::Log(message);
}

void ARDebugBAR::LogWarning(const std::string& message) {
  if (gIsLog) Debug::LogWarning(message);
}

void ARDebugBAR::LogError(const std::string& message) {
  if (gIsLog) Debug::LogError(message + "\n" + CallerStack());
}

}  // namespace pel
