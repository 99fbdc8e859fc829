#pragma once
// The sample airport's content: the floor model bundle, one bundle per kind of prop, an advert
// board and a guide figure, pictures, an animated GIF and a short video, with "index.json"
// listing every file made.
#include <string>

namespace pel::content {

/// Screen names in the floor model that the sample scene list's video and GIF items must use.
inline constexpr const char* kSampleVideoScreen = "VideoScreen01";
inline constexpr const char* kSampleGifScreen = "GifScreen01";

/// Writes the sample content into `folder` (created when missing), with a picture for every one
/// the seed files in `seedFolder` name (none when empty); false with `error` set.
bool WriteSampleContent(const std::string& folder, const std::string& seedFolder, std::string* error = nullptr);

}  // namespace pel::content
