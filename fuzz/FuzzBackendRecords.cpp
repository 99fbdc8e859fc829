// What crosses the backend: the module reading every result envelope, and the stand-in reading
// request envelopes and the call records in them.
#include <cstdlib>
#include <string>

#include "backend/BackendRecords.h"
#include "engine/json/JsonRecord.h"
#include "fuzz/FuzzQuiet.h"
#include "servers/backend/Envelope.h"

// Feeds one input to two readers in turn. The text is first read as each kind of result envelope,
// and an accepted record must survive being written and read again. It is then read as a request
// envelope, whose inner request is tried as each request record. A broken round trip aborts, which
// is how the fuzzer learns of it; refused input just ends that attempt.
PEL_FUZZ_QUIET_LOG

namespace {

template <class Record>
void RoundTrip(const std::string& text) {
  // The input itself is not compared, since one record can be spelled in many ways as JSON. Only
  // from the first written form on must the text stay the same.
  std::optional<Record> record = pel::FromJson<Record>(text);
  if (!record) return;
  const std::string written = pel::ToJson(*record);
  std::optional<Record> again = pel::FromJson<Record>(written);
  if (!again || pel::ToJson(*again) != written) std::abort();
}

template <class Request>
void ReadRequest(const pel::JsonValue& request) {
  std::optional<Request> record = pel::FromJsonValue<Request>(request);
  if (record) pel::ToJson(*record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pel;
  const std::string text(reinterpret_cast<const char*>(data), size);
  RoundTrip<ResultBaseDTO<ModelListByAirport>>(text);
  RoundTrip<ResultBaseDTO<SceneListByModel>>(text);
  RoundTrip<ResultBaseDTO<Coupon>>(text);
  RoundTrip<ResultBaseDTO<CouponAvailable>>(text);
  RoundTrip<ResultBaseDTO<GainCoupon>>(text);
  RoundTrip<ResultBaseDTO<QueryStoreID>>(text);
  RoundTrip<ResultBaseDTO<StoreInfo>>(text);
  std::string problem;
  std::optional<backend_server::RequestEnvelope> envelope = backend_server::ReadRequestEnvelope(text, problem);
  if (!envelope) return 0;
  // The same request goes to every record type, whichever call it was meant for, so mismatched
  // members are tried too.
  ReadRequest<QueryModelListByAirportRequest>(envelope->request);
  ReadRequest<QuerySceneListByModelRequest>(envelope->request);
  ReadRequest<QueryCouponInfoRequest>(envelope->request);
  ReadRequest<QueryCouponAvailableRequest>(envelope->request);
  ReadRequest<GainCouponRequest>(envelope->request);
  ReadRequest<QueryStoreIdRequest>(envelope->request);
  ReadRequest<QueryStoreInfoRequest>(envelope->request);
  return 0;
}
