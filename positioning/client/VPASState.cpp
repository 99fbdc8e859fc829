/*
 * Renders positioning progress as text: ToString goes through the six stages in a fixed order and
 * looks each code up with TrackingStatusName, one stage a line.
 */
#include "positioning/client/VPASState.h"

namespace pel {

const char* TrackingStatusName(TRACKINGSTATUS status) {
  switch (status) {
    case TRACKINGSTATUS::NONE: return "NONE";
    case TRACKINGSTATUS::NOCONFIG: return "NOCONFIG";
    case TRACKINGSTATUS::GETCONFIG: return "GETCONFIG";
    case TRACKINGSTATUS::NOMAPID: return "NOMAPID";
    case TRACKINGSTATUS::GETMAPID: return "GETMAPID";
    case TRACKINGSTATUS::NOSESSION: return "NOSESSION";
    case TRACKINGSTATUS::GETSESSION: return "GETSESSION";
    case TRACKINGSTATUS::INITQUERYSYSTEMFAILED: return "INITQUERYSYSTEMFAILED";
    case TRACKINGSTATUS::INITQUERYSYSTEMSUCCESS: return "INITQUERYSYSTEMSUCCESS";
    case TRACKINGSTATUS::TRACKFAILED: return "TRACKFAILED";
    case TRACKINGSTATUS::TRACKSUCCESS: return "TRACKSUCCESS";
    case TRACKINGSTATUS::LOCATEFAILED: return "LOCATEFAILED";
    case TRACKINGSTATUS::LOCATESUCCESS: return "LOCATESUCCESS";
  }
  // Reached for a value outside the enumerators, such as 10001 cast from an integer; with no
  // default in the switch, a compiler can warn when a new enumerator lacks a case.
  return "UNKNOWN";
}

std::string VPASState::ToString() const {
  // Starting from a std::string makes the + chain legal, as two string literals cannot be added.
  return std::string("Tracking state =>\n") + "Config: " + TrackingStatusName(Config) + "\n" +
         "MapId: " + TrackingStatusName(MapId) + "\n" + "Session: " + TrackingStatusName(Session) + "\n" +
         "Init query system: " + TrackingStatusName(InitQuerySystem) + "\n" +
         "Track state: " + TrackingStatusName(TrackState) + "\n" + "Locate state: " + TrackingStatusName(LocateState);
}

}  // namespace pel
