#pragma once
// Key names of the positioning server protocol.
#include <string>

namespace pel {

struct ARConfigKey {
  static constexpr const char* gArValue = "arValue";
  static constexpr const char* gArKey = "ar_key";
  static constexpr const char* gOldArKey = "arKey";
  static constexpr const char* gArType = "ar_type";
  static constexpr const char* gArPath = "ar_path";
  static constexpr const char* gOldArType = "arType";
  static constexpr const char* gArLaunchMode = "ar_launch_mode";
  static constexpr const char* gArId = "ar_id";
  static constexpr const char* gAppId = "app_id";
  static constexpr const char* gArFrom = "ar_from";
  static constexpr const char* gPoiId = "poi_id";
  static constexpr const char* gMapId = "map_id";
  static constexpr const char* gArCaseName = "case_name";
  static constexpr const char* gPhoneType = "phonetype";
  static constexpr const char* gArNeedLastPreview = "ar_last_preview";
  static constexpr const char* gExtraInfo = "extra_info";
  static constexpr const char* gArVpsGpsLat = "lat";
  static constexpr const char* gArVpsGpsLng = "lng";
  static constexpr const char* gArVpsTimestamp = "timestamp";
  static constexpr const char* gArVpsSign = "sign";
  static constexpr const char* gArVpsSessionId = "session_id";
  /// The signing salt (a setting shared with the server; never logged).
  static const std::string& gArVpsSaltFigure();
  static constexpr const char* gResourceDataId = "resource_data_id";
  static constexpr const char* gProjectId = "project_id";
  /// The map-id salt (a setting shared with the server; never logged).
  static const std::string& gArPoiIdSaltFigure();
};

}  // namespace pel
