#include "positioning/client/VPASBundleData.h"

#include <cstdlib>
#include <vector>

#include "positioning/engine/ARDebugBAR.h"
#include "positioning/client/GlobalDataBundles.h"
#include "positioning/client/HttpTaskUtility.h"
#include "positioning/client/VpasBinding.h"
#include "positioning/engine/VPASNumbers.h"

namespace pel {

ParsedVPSPbData VPASBundleData::PBEncode(const VPASRequestData& vpsRequestData, const DeviceData& deviceData) {
  ARDebugBAR::Log("pbEncode -----> " + std::to_string(vpsRequestData.FrameId) + ":" + VPASNumber(vpsRequestData.Timestamp));
  PbBuffer buffer{};
  if (CurrentVpasBinding() != VpasBinding::None) buffer = pb_encode(vpsRequestData, deviceData);
  ARDebugBAR::Log("pbEncode buffer length = " + std::to_string(buffer.PbBufferLength));
  std::vector<uint8_t> copy;
  if (buffer.PbBufferData && buffer.PbBufferLength > 0) {
    copy.assign(buffer.PbBufferData, buffer.PbBufferData + buffer.PbBufferLength);
  }
  std::free(buffer.PbBufferData);
  HttpTaskUtility* client = HttpTaskUtility::Instance();
  return client ? client->TrackFrameInServer(std::move(copy)) : ParsedVPSPbData{};
}

ParsedVPSPbData VPASBundleData::PBDecode(const uint8_t* value, int32_t length) {
  ParsedVPSPbData parsed{};
  const bool decoded = CurrentVpasBinding() != VpasBinding::None && pb_decode_only_loc(value, length, &parsed) != 0;
  if (decoded) {
    if (parsed.VPSPose) std::copy(parsed.VPSPose, parsed.VPSPose + 12, mVpsPoseReturn.begin());
    if (parsed.TrackerPose) std::copy(parsed.TrackerPose, parsed.TrackerPose + 12, mTrackerPose.begin());
    ARDebugBAR::Log("pbDecode parsedVPSData = " + VPASNumber(parsed.Scale) + ":" + std::to_string(parsed.VPSStatus) + ":" +
               std::to_string(parsed.FrameId) + ":" + VPASNumber(mVpsPoseReturn[0]) + ":" +
               VPASNumber(mVpsPoseReturn[1]) + ":" + VPASNumber(mTrackerPose[0]) + ":" +
               VPASNumber(mTrackerPose[1]));
  } else {
    parsed.VPSStatus = 0;
  }
  GlobalDataBundles::gServerReturnSuccess = true;
  return parsed;
}

}  // namespace pel
