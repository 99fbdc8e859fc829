// The client-side exchange (pb_encode, pb_decode_only_loc) and the map list of location answers.
#include <cstdlib>

#include "LibraryFixture.h"

namespace vpas_test {
namespace {

std::string Bytes(const pelorin::vpas::Answer& answer) { return answer.SerializeAsString(); }

// The device record names session "S9" while the fixture has set "S", so the test also shows that
// the record's session is the one sent.
TEST_F(LibraryTest, PbEncodeBuildsTheRequestOfTheRecordsInABufferTheCallerFrees) {
  ASSERT_EQ(Start(), 0);
  // Nine rotation values and then the translation, so index 9 holds the 4 that is checked below.
  float pose[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 4, 5, 6};
  // Value initialisation leaves the fields not set below at zero, among them the intrinsics, which
  // the library then fills with the nine values given to Start.
  VPASRequestData request{};
  request.FrameId = 17;
  request.Timestamp = 99;
  request.CameraPose = pose;
  request.Frame = frame_.data();
  request.FrameWidth = 64;
  request.FrameHeight = 48;
  request.FrameChannels = 1;
  DeviceData device{"Android", "S9", "u1", "1.9", nullptr, nullptr};
  PbBuffer buffer = pb_encode(request, device);
  ASSERT_NE(buffer.PbBufferData, nullptr);
  pelorin::vpas::FrameRequest parsed;
  ASSERT_TRUE(parsed.ParseFromArray(buffer.PbBufferData, buffer.PbBufferLength));
  // Parsing has copied everything, so the buffer can go before the checks. It is released with
  // std::free, as the caller owns it.
  std::free(buffer.PbBufferData);
  EXPECT_EQ(parsed.session_id(), "S9");
  EXPECT_EQ(parsed.frame_id(), 17);
  EXPECT_EQ(parsed.user_id(), "u1");
  EXPECT_EQ(parsed.tracking_pose().values(9), 4);
  EXPECT_EQ(parsed.intrinsics_size(), 9) << "the library's intrinsics when the request has none";
  EXPECT_FALSE(parsed.jpeg().empty());
}

// Success is 1 and failure 0, unlike Start, where 0 means success.
TEST_F(LibraryTest, PbDecodeOnlyLocFillsTheRecordOrReportsFalse) {
  pelorin::vpas::Answer answer;
  answer.set_frame_id(5);
  answer.set_scale(1.5f);
  pelorin::vpas::Result* result = answer.add_results();
  result->set_status(1);
  // The values equal their index, negated for the tracking pose, so a swapped pose or a shifted
  // element shows up in a single comparison.
  for (int i = 0; i < 12; ++i) result->mutable_pose()->add_values(i);
  for (int i = 0; i < 12; ++i) answer.mutable_tracking_pose()->add_values(-i);
  const std::string bytes = Bytes(answer);
  ParsedVPSPbData parsed{};
  ASSERT_EQ(pb_decode_only_loc(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), &parsed), 1);
  EXPECT_EQ(parsed.VPSStatus, 1);
  EXPECT_EQ(parsed.FrameId, 5);
  EXPECT_EQ(parsed.Scale, 1.5f);
  EXPECT_EQ(parsed.VPSPose[11], 11);
  EXPECT_EQ(parsed.TrackerPose[3], -3);
  // Seven bytes cannot hold the two poses. The call has to return 0 and leave the record as it
  // was, with a null pose pointer.
  const std::string truncated = bytes.substr(0, 7);
  ParsedVPSPbData untouched{};
  EXPECT_EQ(pb_decode_only_loc(reinterpret_cast<const uint8_t*>(truncated.data()), 7, &untouched), 0);
  EXPECT_EQ(untouched.VPSPose, nullptr);
  // Valid bytes without a record to fill also count as a failure, not a crash.
  EXPECT_EQ(pb_decode_only_loc(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), nullptr), 0);
}

// The separator follows every entry, the last one included, so a reader that splits on it gets an
// empty piece at the end. Two one-letter tags take 2 * (1 + 4) = 10 characters.
TEST_F(LibraryTest, TheMapListJoinsEachEntryWithTheSeparator) {
  pelorin::vpas::Answer answer;
  answer.set_location(true);
  for (const char* tag : {"A", "B"}) {
    pelorin::vpas::MapEntry* map = answer.add_maps();
    map->set_map_tag(tag);
    map->set_session_id(std::string("s") + tag);
  }
  const std::string bytes = Bytes(answer);
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const auto length = static_cast<int32_t>(bytes.size());
  EXPECT_EQ(get_location_data(data, length), 2);
  const VPASLocationDataList maps = get_location_data2(data, length);
  EXPECT_EQ(maps.Num, 2);
  // Built from pointer and size, so the check does not depend on a terminating zero.
  EXPECT_EQ(std::string(maps.MapTag, maps.MapTagSize), "A#$&B#$&");
  EXPECT_EQ(std::string(maps.SessionId, maps.SessionIdSize), "sA#$&sB#$&");
  // For unreadable bytes the count is -1, while the list has no error value and reports zero
  // entries, the same as an empty list.
  EXPECT_EQ(get_location_data(data, 3), -1);
  EXPECT_EQ(get_location_data2(data, 3).Num, 0);
}

}  // namespace
}  // namespace vpas_test
