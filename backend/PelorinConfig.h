#pragma once
// Backend paths and web page bases.
#include <string>

namespace pel {

struct PelorinConfig {
  /// Fixed path prefix of every backend call.
  static constexpr const char* PORT_17101 = "/wireless";

  static constexpr const char* queryModelListByAirportURL = "/ar/queryModelListByAirport";
  static constexpr const char* querySceneListByModelURL = "/ar/querySceneListByModel";
  static constexpr const char* queryCouponInfoURL = "/ar/queryCouponInfo";
  static constexpr const char* queryCouponAvailable = "/ar/queryCouponAvailable";
  static constexpr const char* gainCouponURL = "/ar/gainCoupon";
  static constexpr const char* queryStoreIdURL = "/ar/queryStoreId";
  static constexpr const char* queryStoreInfoURL = "/ar/queryStoreInfo";

  /// Web page bases on the test ("http") and production ("https") web hosts of the settings.
  static std::string webStorePath_Test();
  static std::string webStorePath_Pro();
  static std::string webVideoPath_Test();
  static std::string webVideoPath_Pro();
};

}  // namespace pel
