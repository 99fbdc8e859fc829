/* The native positioning library: C linkage, plain structures in the 64-bit ABI.
 *
 * Every call is made on the caller's thread; the two request callbacks and the log callback run
 * only inside a call of this library, on that thread. Pointers the library returns (images,
 * poses, texts, result lists) stay its own and are valid until the next call of the same kind;
 * the one exception is PbBuffer.PbBufferData, which the caller frees with free(). */
#ifndef VPASPLUGIN_H
#define VPASPLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VPAS_API __attribute__((visibility("default")))

/* ---- records ---- */

typedef struct CameraFrameData {
  uint8_t* FrameDataY;
  uint8_t* FrameDataUV;
  uint8_t* FrameDataForPreview;
  uint8_t* FrameDataForAlgo;
  /* -2: the recording has ended; 0: no new frame; else the frame's number from 1. */
  int32_t FrameID;
} CameraFrameData;

typedef struct VPASPoseResult {
  /* 12 doubles: three rotation columns, then the translation (map frame). */
  double* Pose;
  /* 0: Pose is valid. */
  int32_t Status;
} VPASPoseResult;

typedef struct VPASRequestData {
  int32_t MethodType;
  int32_t TrackerType;
  int32_t FrameId;
  double Timestamp; /* ms since 1970 (UTC) */
  float* CameraIntrinsics; /* 9, K row by row, or null */
  float* CameraDistort;    /* 5, or null */
  int32_t TrackerStatus;
  float* CameraPose; /* 12: rotation row by row, then translation */
  float* Imu;        /* 12, or null */
  uint8_t* Frame;    /* FrameWidth x FrameHeight x FrameChannels bytes, or null */
  int32_t FrameWidth;
  int32_t FrameHeight;
  int32_t FrameChannels;
  int32_t* PointIndices; /* 5, or null */
  float* Points2d;       /* 10, or null */
  float* Points3d;       /* 15, or null */
  int32_t RequestCorrespondence;
} VPASRequestData;

typedef struct DeviceData {
  const char* PhoneType;
  const char* Session;
  const char* UserId;
  const char* Version;
  float* Gps;              /* 3, or null */
  float* GravityDirection; /* 3, or null */
} DeviceData;

typedef struct ParsedVPSPbData {
  int32_t VPSStatus; /* 1: the server positioned the frame */
  float* VPSPose;     /* 12: rotation columns, translation (map frame) */
  float* TrackerPose; /* 12: the request's tracking pose, same layout */
  float Scale;
  int32_t FrameId;
} ParsedVPSPbData;

typedef struct PbBuffer {
  uint8_t* PbBufferData; /* malloc'ed; the caller frees it */
  int32_t PbBufferLength;
} PbBuffer;

typedef struct VPASResultDataList {
  int32_t Num;
  float* Pose;     /* Num x 12: rotation columns, translation (map frame) */
  int32_t* Status; /* Num; 1 = positioned */
  const char* MapTag;
  int32_t MapTagSize;
  const char* BuildingId;
  int32_t BuildingIdSize;
  const char* FloorId;
  int32_t FloorIdSize;
} VPASResultDataList;

typedef struct VPASLocationDataList {
  int32_t Num;
  const char* MapTag; /* one entry per map, each followed by "#$&" */
  int32_t MapTagSize;
  const char* BuildingId;
  int32_t BuildingIdSize;
  const char* FloorId;
  int32_t FloorIdSize;
  const char* SessionId; /* as MapTag */
  int32_t SessionIdSize;
} VPASLocationDataList;

typedef struct VPASReturnData {
  uint8_t* FrameDataY;
  uint8_t* FrameDataUV;
  uint8_t* FrameData;
  double* Pose;
  int32_t TrackStatus;
} VPASReturnData;

/* ---- callbacks: `data` is valid only during the call ---- */

typedef void (*OnTrackFrameCallBackFunc)(const uint8_t* data, int32_t trackID, int32_t size);
typedef void (*OnGetLocationCallBackFunc)(const uint8_t* data, int32_t size);
typedef void (*OnLogCallBackFunc)(const char* text, int32_t length);

/* ---- calls ---- */

VPAS_API void set_phone_type(const char* text, int32_t length);
VPAS_API void set_version(const char* text, int32_t length);
VPAS_API void set_user_id(const char* text, int32_t length);
/* The session of frame requests. */
VPAS_API void set_session_id(const char* text, int32_t length);
/* The session of location requests; the next request due is then a location request. */
VPAS_API void set_location_data(const char* text, int32_t length);
VPAS_API void register_function_callback(OnTrackFrameCallBackFunc callback);
VPAS_API void register_function_callback_getlocation(OnGetLocationCallBackFunc callback);
VPAS_API void register_log_callback(OnLogCallBackFunc callback);

/* 0 = ready; non-zero when "config.txt" in `configFolder` is missing or invalid, or an argument
 * is. `intrinsics`: 9 floats, K row by row. */
VPAS_API int32_t init_query_system(int32_t width, int32_t height, const float* intrinsics, const float* distortion,
                                   int32_t workMode, int32_t vioType, const char* configFolder,
                                   int32_t returnPoseType, int32_t trackerRate);

/* One tracked frame: `gray` is width x height of init_query_system, `timeMs` the frame's time,
 * `pose` 12 floats (rotation row by row, translation in the tracking frame). May call the frame
 * or location callback. 0 when the frame was taken. */
VPAS_API int32_t track_frame_map(const uint8_t* gray, double timeMs, const float* imu, const float* pose,
                                 int32_t trackingStatus, const float* magnetometer, int32_t queryType,
                                 int32_t imageType);
/* 1 when a frame tracked at `timeMs` would be sent to the server (a session set, not paused, no
 * request awaited or the awaited one given up, the interval passed), else 0: a caller may skip
 * preparing the image of a frame that is not sent. After a 0 the next track_frame_map sends
 * nothing (its image may be an old one), even if by its own time a request has come due. */
VPAS_API int32_t is_request_due(double timeMs);
/* The fused camera pose in the map frame for the last tracked frame; Status 0 once fixed. */
VPAS_API VPASPoseResult get_pose(void);
/* Reads a server answer; for a frame answer `trackID` must be the request's id. An answer that
 * is not one the library awaits changes nothing and yields Num 0. */
VPAS_API VPASResultDataList pb_decode(const uint8_t* answer, int32_t trackID, int32_t length);
/* The number of maps in a location answer, -1 when it does not read. */
VPAS_API int32_t get_location_data(const uint8_t* answer, int32_t length);
VPAS_API VPASLocationDataList get_location_data2(const uint8_t* answer, int32_t length);
VPAS_API PbBuffer pb_encode(VPASRequestData request, DeviceData device);
VPAS_API int32_t pb_decode_only_loc(const uint8_t* answer, int32_t length, ParsedVPSPbData* parsed);

VPAS_API int32_t pause_vpas_loc(void);
VPAS_API int32_t resume_vpas_loc(void);
/* Forgets the fixes, the awaited requests, the sessions and the query system (init_query_system
 * is needed again); callbacks and phone, version and user texts stay. */
VPAS_API int32_t reset_lib(void);
VPAS_API const char* get_version(void);

/* Image helpers; results are the library's, valid until the next call of the same helper. */
/* `angle` 90, 180 or 270 (clockwise); null for other angles. */
VPAS_API uint8_t* rotate_image(const uint8_t* gray, int32_t width, int32_t height, int32_t angle);
VPAS_API uint8_t* convert_rgb_to_gray(const uint8_t* rgb, int32_t width, int32_t height);
/* Bilinear; `channels` bytes per pixel. */
VPAS_API uint8_t* resize_image(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t width,
                               int32_t height, int32_t channels);

/* A recorded walk (see docs/positioning.md): true when the folder reads. */
VPAS_API int32_t init_video(const char* path);
VPAS_API CameraFrameData decode_video(void);
VPAS_API CameraFrameData decode_video_android(void);
VPAS_API int32_t get_video_end(void);
/* The recorded frame at time `timeMs` (the last one not after it). */
VPAS_API CameraFrameData render_frame_only_loc(double timeMs);

#ifdef __cplusplus
}
#endif

#endif
