#pragma once
// A picture of one answer, to look at what the localiser matched: the frame it was given beside
// the keyframe whose points it matched most, with a line from each inlier's feature to where its
// map point lies in the keyframe; at half size.
#include <vector>

#include "engine/render/GrayImage.h"
#include "engine/render/Texture.h"
#include "servers/positioning/visual/MapFile.h"
#include "servers/positioning/visual/MapQuery.h"

namespace pel::vps_server {

Texture MatchPicture(const GrayImage& frame, const GrayImage& keyframeImage, const KeyframeRecord& keyframe, const MapFile& map,
                     const std::vector<MatchedPoint>& matched);

}  // namespace pel::vps_server
