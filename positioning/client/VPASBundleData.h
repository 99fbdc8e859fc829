#pragma once
// The client-side exchange: a request encoded by the native library from the request holder's
// records, posted, and its answer decoded here.
#include <array>
#include <cstdint>

#include "positioning/client/ARSingleton.h"
#include "vpasplugin/vpasplugin.h"

namespace pel {

class VPASBundleData : public ARSingleton<VPASBundleData> {
 public:
  /// Encodes and posts the request; returns the previous exchange's answer (all zero at first).
  ParsedVPSPbData PBEncode(const VPASRequestData& vpsRequestData, const DeviceData& deviceData);
  /// A frame answer decoded by the library; VPSStatus 0 when it does not decode.
  ParsedVPSPbData PBDecode(const uint8_t* value, int32_t length);

  /// Copies of the last decoded answer's two poses.
  std::array<float, 12> mVpsPoseReturn{};
  std::array<float, 12> mTrackerPose{};
};

}  // namespace pel
