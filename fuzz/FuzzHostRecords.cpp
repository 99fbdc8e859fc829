// The records a host sends in its messages: every payload either is refused or gives a record
// that writes out and reads back the same.
#include <cstdlib>
#include <string>

#include "core/HostRecords.h"
#include "engine/json/JsonRecord.h"
#include "fuzz/FuzzQuiet.h"

PEL_FUZZ_QUIET_LOG

namespace {

template <class Record>
void RoundTrip(const std::string& text) {
  std::optional<Record> record = pel::FromJson<Record>(text);
  if (!record) return;
  const std::string written = pel::ToJson(*record);
  std::optional<Record> again = pel::FromJson<Record>(written);
  if (!again || pel::ToJson(*again) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  RoundTrip<pel::NativeEnvironmentDaga>(text);
  RoundTrip<pel::Header>(text);
  RoundTrip<pel::HeaderRequestData>(text);
  RoundTrip<pel::UserARMapData>(text);
  RoundTrip<pel::BarHeight>(text);
  RoundTrip<pel::AREntity>(text);
  return 0;
}
