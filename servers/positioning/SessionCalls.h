#pragma once
// The signed JSON and form calls: sessions, camera parameters, the map-id lookup and the log
// collector. A bad or stale signature is answered 401 with a JSON error.
#include <string>

#include "servers/positioning/CallAnswer.h"
#include "servers/positioning/Localiser.h"
#include "servers/positioning/LogCollector.h"
#include "servers/positioning/SessionStore.h"
#include "servers/positioning/VpsOptions.h"

namespace pel::vps_server {

class SessionCalls {
 public:
  /// Sessions are opened only on maps `localiser` covers.
  SessionCalls(SessionStore& sessions, LogCollector& log, const Localiser& localiser, const VpsOptions& options)
      : sessions_(sessions), log_(log), localiser_(localiser), options_(options) {}

  /// Any of the session bodies (AR key, map version, open map, map id): {"data":{"session_id"}};
  /// 404 for a map the localiser has no map of.
  VpsAnswer CreateSession(const std::string& body);
  /// The release: 404 when the session is not open.
  VpsAnswer DestroySession(const std::string& body);
  /// {"data":{"camera":"fx,0,cx,0,fy,cy,0,0,1"}}.
  VpsAnswer CameraParams(const std::string& body);
  /// Form call signed with the map-id salt, times in seconds: {"data":{"poi_id"}}.
  VpsAnswer LookupMapId(const std::string& body);
  /// Form call, times in seconds: stores the report.
  VpsAnswer CollectLog(const std::string& body);
  /// Only with the debug endpoints on; the query signed as a session call, times in ms:
  /// {"sessions":[{"session_id","map_id","phonetype"}]}.
  VpsAnswer ListSessions(const std::string& query);
  /// The query ("after", "limit", "timestamp" in seconds, "sign") signed as a form call: a page
  /// {"reports":[{"id","fr","err_code","err_msg","timestamp","received_ms"}],"next":id}, "next"
  /// only when more follow.
  VpsAnswer ListReports(const std::string& query);

 private:
  SessionStore& sessions_;
  LogCollector& log_;
  const Localiser& localiser_;
  const VpsOptions& options_;
};

}  // namespace pel::vps_server
