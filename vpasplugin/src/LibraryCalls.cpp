// The C calls: each hands over to the library's one state.
#include <string>

#include "Images.h"
#include "Library.h"

using vpas::Library;

namespace {

// Copies `length` bytes, so the text needs no terminating zero. Null or a length below 1 gives an
// empty string.
std::string Text(const char* text, int32_t length) { return text && length > 0 ? std::string(text, length) : ""; }

}  // namespace

extern "C" {

void set_phone_type(const char* text, int32_t length) { Library::Get().phoneType = Text(text, length); }
void set_version(const char* text, int32_t length) { Library::Get().version = Text(text, length); }
void set_user_id(const char* text, int32_t length) { Library::Get().userId = Text(text, length); }
// An empty session id stops ordinary frame requests, as Send needs one.
void set_session_id(const char* text, int32_t length) { Library::Get().sessionId = Text(text, length); }
// Goes through a method because it must also mark the location request as due.
void set_location_data(const char* text, int32_t length) { Library::Get().SetLocationSession(Text(text, length)); }
// Registering null stops these requests again.
void register_function_callback(OnTrackFrameCallBackFunc callback) { Library::Get().frameCallback = callback; }
void register_function_callback_getlocation(OnGetLocationCallBackFunc callback) {
  Library::Get().locationCallback = callback;
}
void register_log_callback(OnLogCallBackFunc callback) { Library::Get().logCallback = callback; }

// The unnamed parameters are accepted to keep the call's signature and have no effect.
int32_t init_query_system(int32_t width, int32_t height, const float* intrinsics, const float* /*distortion*/,
                          int32_t /*workMode*/, int32_t /*vioType*/, const char* configFolder,
                          int32_t /*returnPoseType*/, int32_t /*trackerRate*/) {
  return Library::Get().InitQuerySystem(width, height, intrinsics, configFolder);
}

// Just the frame, its time in milliseconds and the pose are used. The pose is read row by row,
// while answers carry theirs by columns.
int32_t track_frame_map(const uint8_t* gray, double timeMs, const float* /*imu*/, const float* pose,
                        int32_t /*trackingStatus*/, const float* /*magnetometer*/, int32_t /*queryType*/,
                        int32_t /*imageType*/) {
  return Library::Get().TrackFrame(gray, timeMs, pose);
}

int32_t is_request_due(double timeMs) { return Library::Get().AskRequestDue(timeMs); }

// The result points to one buffer that the next get_pose overwrites.
VPASPoseResult get_pose(void) { return Library::Get().Pose(); }

VPASResultDataList pb_decode(const uint8_t* answer, int32_t trackID, int32_t length) {
  return Library::Get().Decode(answer, trackID, length);
}

// Parses the bytes itself, as get_location_data2 does, so neither call depends on the other. It
// returns -1 for an unreadable answer and 0 for one without maps.
int32_t get_location_data(const uint8_t* answer, int32_t length) { return Library::Get().LocationCount(answer, length); }

VPASLocationDataList get_location_data2(const uint8_t* answer, int32_t length) {
  return Library::Get().Locations(answer, length);
}

PbBuffer pb_encode(VPASRequestData request, DeviceData device) { return Library::Get().Encode(request, device); }

int32_t pb_decode_only_loc(const uint8_t* answer, int32_t length, ParsedVPSPbData* parsed) {
  return Library::Get().DecodeOnlyLoc(answer, length, parsed);
}

// Stops new requests only. Frames still update the pose, and an answer to the open request is
// still accepted.
int32_t pause_vpas_loc(void) {
  Library::Get().paused = true;
  return 0;
}

int32_t resume_vpas_loc(void) {
  Library::Get().paused = false;
  return 0;
}

int32_t reset_lib(void) { return Library::Get().Reset(); }

// A string literal: the caller must not free or change it.
const char* get_version(void) { return "pelorin-vpas 1.0.0"; }

// Returns null for bad input or an angle other than 90, 180 or 270. The result stays valid until
// the next rotate_image. Since each helper has its own buffer, one helper's result can be fed to
// another, but not back to the same one, which would overwrite its source while reading it.
uint8_t* rotate_image(const uint8_t* gray, int32_t width, int32_t height, int32_t angle) {
  Library& library = Library::Get();
  if (!gray || width <= 0 || height <= 0 || !vpas::RotateGray(gray, width, height, angle, library.rotated)) return nullptr;
  return library.rotated.data();
}

// Reads 3 * width * height bytes, packed without gaps between rows.
uint8_t* convert_rgb_to_gray(const uint8_t* rgb, int32_t width, int32_t height) {
  Library& library = Library::Get();
  if (!rgb || width <= 0 || height <= 0) return nullptr;
  vpas::RgbToGray(rgb, width, height, library.gray);
  return library.gray.data();
}

uint8_t* resize_image(const uint8_t* source, int32_t sourceWidth, int32_t sourceHeight, int32_t width, int32_t height,
                      int32_t channels) {
  Library& library = Library::Get();
  // Sizes are checked here because the resize divides by the target's width and height.
  if (!source || sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0 || channels <= 0) return nullptr;
  vpas::ResizeBilinear(source, sourceWidth, sourceHeight, width, height, channels, library.resized);
  return library.resized.data();
}

// Returns 1 on success and 0 on failure, the reverse of init_query_system. The reason for a
// failure goes to the log callback.
int32_t init_video(const char* path) {
  Library& library = Library::Get();
  std::string error;
  if (path && library.walk.Open(path, error)) return 1;
  library.Log("init_video: " + (path ? error : std::string("no path")));
  return 0;
}

// Both names step the same walk, so they are interchangeable.
CameraFrameData decode_video(void) { return Library::Get().walk.Next(); }
CameraFrameData decode_video_android(void) { return Library::Get().walk.Next(); }
int32_t get_video_end(void) { return Library::Get().walk.ended() ? 1 : 0; }
// Asks the walk for a given time instead of its next frame.
CameraFrameData render_frame_only_loc(double timeMs) { return Library::Get().walk.At(timeMs); }

}  // extern "C"
