// The records are shared with callers in other languages: their layout is fixed in the 64-bit ABI.
#include <cstddef>

#include "vpasplugin/vpasplugin.h"

// Eight-byte pointers are the base of the offsets below. With four-byte pointers the fields after
// a pointer would move up, so another target stops here with a readable message before the offset
// checks add their own.
static_assert(sizeof(void*) == 8, "the records are laid out for 64-bit platforms");

// Both size and offsets matter, because pb_encode takes this record by value. FrameId sits at 8
// and the eight-byte Timestamp needs a multiple of eight, so bytes 12 to 15 are padding and it
// starts at 16. A new field, even one that fits into padding, has to be matched in the callers'
// declarations.
static_assert(sizeof(VPASRequestData) == 120);
static_assert(offsetof(VPASRequestData, MethodType) == 0);
static_assert(offsetof(VPASRequestData, TrackerType) == 4);
static_assert(offsetof(VPASRequestData, FrameId) == 8);
static_assert(offsetof(VPASRequestData, Timestamp) == 16);
static_assert(offsetof(VPASRequestData, CameraIntrinsics) == 24);
static_assert(offsetof(VPASRequestData, CameraDistort) == 32);
static_assert(offsetof(VPASRequestData, TrackerStatus) == 40);
static_assert(offsetof(VPASRequestData, CameraPose) == 48);
static_assert(offsetof(VPASRequestData, Imu) == 56);
static_assert(offsetof(VPASRequestData, Frame) == 64);
static_assert(offsetof(VPASRequestData, FrameWidth) == 72);
static_assert(offsetof(VPASRequestData, FrameHeight) == 76);
static_assert(offsetof(VPASRequestData, FrameChannels) == 80);
static_assert(offsetof(VPASRequestData, PointIndices) == 88);
static_assert(offsetof(VPASRequestData, Points2d) == 96);
static_assert(offsetof(VPASRequestData, Points3d) == 104);
static_assert(offsetof(VPASRequestData, RequestCorrespondence) == 112);

// Six eight-byte slots without padding: 6 x 8 = 48.
static_assert(sizeof(DeviceData) == 48);
static_assert(offsetof(DeviceData, PhoneType) == 0);
static_assert(offsetof(DeviceData, Session) == 8);
static_assert(offsetof(DeviceData, UserId) == 16);
static_assert(offsetof(DeviceData, Version) == 24);
static_assert(offsetof(DeviceData, Gps) == 32);
static_assert(offsetof(DeviceData, GravityDirection) == 40);

// The status is followed by four bytes of padding, so that the first pose pointer starts at 8.
// Scale and FrameId share the last eight bytes, 24 to 31. DecodeOnlyLoc fills this record by
// position, so the order of the fields counts inside the library too.
static_assert(sizeof(ParsedVPSPbData) == 32);
static_assert(offsetof(ParsedVPSPbData, VPSStatus) == 0);
static_assert(offsetof(ParsedVPSPbData, VPSPose) == 8);
static_assert(offsetof(ParsedVPSPbData, TrackerPose) == 16);
static_assert(offsetof(ParsedVPSPbData, Scale) == 24);
static_assert(offsetof(ParsedVPSPbData, FrameId) == 28);

// Returned by value from pb_encode. The pointer's alignment rounds the size up to a multiple of
// eight, hence 16.
static_assert(sizeof(PbBuffer) == 16);
static_assert(offsetof(PbBuffer, PbBufferData) == 0);
static_assert(offsetof(PbBuffer, PbBufferLength) == 8);

// Nine slots of eight bytes: a size that follows a pointer is padded so that the next pointer
// stays aligned.
static_assert(sizeof(VPASResultDataList) == 72);
static_assert(offsetof(VPASResultDataList, Num) == 0);
static_assert(offsetof(VPASResultDataList, Pose) == 8);
static_assert(offsetof(VPASResultDataList, Status) == 16);
static_assert(offsetof(VPASResultDataList, MapTag) == 24);
static_assert(offsetof(VPASResultDataList, MapTagSize) == 32);
static_assert(offsetof(VPASResultDataList, BuildingId) == 40);
static_assert(offsetof(VPASResultDataList, BuildingIdSize) == 48);
static_assert(offsetof(VPASResultDataList, FloorId) == 56);
static_assert(offsetof(VPASResultDataList, FloorIdSize) == 64);

// As large as VPASResultDataList but ordered differently: pointer and size pairs start at 8, 24,
// 40 and 56. The size check alone could not tell the two apart; the offsets do.
static_assert(sizeof(VPASLocationDataList) == 72);
static_assert(offsetof(VPASLocationDataList, Num) == 0);
static_assert(offsetof(VPASLocationDataList, MapTag) == 8);
static_assert(offsetof(VPASLocationDataList, MapTagSize) == 16);
static_assert(offsetof(VPASLocationDataList, BuildingId) == 24);
static_assert(offsetof(VPASLocationDataList, BuildingIdSize) == 32);
static_assert(offsetof(VPASLocationDataList, FloorId) == 40);
static_assert(offsetof(VPASLocationDataList, FloorIdSize) == 48);
static_assert(offsetof(VPASLocationDataList, SessionId) == 56);
static_assert(offsetof(VPASLocationDataList, SessionIdSize) == 64);

static_assert(sizeof(VPASReturnData) == 40);
static_assert(offsetof(VPASReturnData, FrameDataY) == 0);
static_assert(offsetof(VPASReturnData, FrameDataUV) == 8);
static_assert(offsetof(VPASReturnData, FrameData) == 16);
static_assert(offsetof(VPASReturnData, Pose) == 24);
static_assert(offsetof(VPASReturnData, TrackStatus) == 32);

// For these two records a single offset is pinned each; it fixes the total size of the fields in
// front of it.
static_assert(offsetof(CameraFrameData, FrameID) == 32);
static_assert(offsetof(VPASPoseResult, Status) == 8);
