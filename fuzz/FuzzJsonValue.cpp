// JSON value trees: any text either fails to parse or gives a tree whose dump parses back to
// the same dump.
#include <cstdlib>
#include <string>

#include "engine/json/JsonValue.h"
#include "fuzz/FuzzQuiet.h"

PEL_FUZZ_QUIET_LOG

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  pel::JsonValue::NestingDepth(text);
  std::optional<pel::JsonValue> value = pel::JsonValue::Parse(text);
  if (!value) return 0;
  const std::string dumped = value->Dump();
  std::optional<pel::JsonValue> again = pel::JsonValue::Parse(dumped);
  if (!again || again->Dump() != dumped) std::abort();
  return 0;
}
