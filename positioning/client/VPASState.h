#pragma once
// How far positioning has come: one status code per stage.
#include <cstdint>
#include <string>

namespace pel {

enum class TRACKINGSTATUS : int32_t {
  NONE = 10000,
  NOCONFIG = 10003,
  GETCONFIG = 10004,
  NOMAPID = 10007,
  GETMAPID = 10008,
  NOSESSION = 10009,
  GETSESSION = 10010,
  INITQUERYSYSTEMFAILED = 10011,
  INITQUERYSYSTEMSUCCESS = 10012,
  TRACKFAILED = 10013,
  TRACKSUCCESS = 10014,
  LOCATEFAILED = 10015,
  LOCATESUCCESS = 10016,
};

/// The code's name ("NONE", "NOSESSION", ...).
const char* TrackingStatusName(TRACKINGSTATUS status);

struct VPASState {
  TRACKINGSTATUS Config = TRACKINGSTATUS::NONE;
  TRACKINGSTATUS MapId = TRACKINGSTATUS::NONE;
  TRACKINGSTATUS Session = TRACKINGSTATUS::NONE;
  TRACKINGSTATUS InitQuerySystem = TRACKINGSTATUS::NONE;
  TRACKINGSTATUS TrackState = TRACKINGSTATUS::NONE;
  TRACKINGSTATUS LocateState = TRACKINGSTATUS::NONE;

  /// "Tracking state =>\nConfig: NONE\n...Locate state: NONE" (no line break at the end).
  std::string ToString() const;
};

}  // namespace pel
