#pragma once
// Records exchanged with the host app, as JSON text.
#include <string>

#include "engine/json/JsonRecord.h"

namespace pel {

/// Answer to the environment request.
struct NativeEnvironmentDaga {
  /// "test122", "test126", "dev" or "pro"; on iPhone the backend base address.
  std::string value;
  /// The backend base address on Android and desktop.
  std::string apiUrl;
  PEL_RECORD(NativeEnvironmentDaga, value, apiUrl)
};

/// The request headers, opaque to the module and forwarded in every backend request.
struct Header {
  std::string appId, channelSource, clientIp, clientName, clientVersion, customerData, deviceId, deviceType,
      requestId, sign, timestamp, token, uid, version;
  PEL_RECORD(Header, appId, channelSource, clientIp, clientName, clientVersion, customerData, deviceId, deviceType,
             requestId, sign, timestamp, token, uid, version)
};

struct HeaderRequestData {
  /// Identifies one pending request; the host returns it unchanged.
  std::string hash;
  Header value;
  PEL_RECORD(HeaderRequestData, hash, value)
};

/// The AR map the host asks to open.
struct UserARMapData {
  int userid = 0;
  std::string airportCode;
  std::string floor;
  std::string modleCode;
  int modelId = 0;
  std::string modelUrl;
  std::string projectId;
  PEL_RECORD(UserARMapData, userid, airportCode, floor, modleCode, modelId, modelUrl, projectId)
};

/// The status-bar height in layout units.
struct BarHeight {
  int height = 0;
  PEL_RECORD(BarHeight, height)
};

/// Sent with the jump to a native page; the module fills only pageName and url.
struct AREntity {
  std::string pageName, url, hash, sharePageImage, msg;
  int msgTime = 0;
  int pageNum = 0;
  std::string color, backgroundColor, num, key, data;
  std::string showBar = "2";
  double latitude = 0;
  double longitude = 0;
  std::string floor, name, title, type;
  int height = 0;
  PEL_RECORD(AREntity, pageName, url, hash, sharePageImage, msg, msgTime, pageNum, color, backgroundColor, num, key,
             data, showBar, latitude, longitude, floor, name, title, type, height)
};

}  // namespace pel
