#pragma once
// Small media files made from scratch for the sample content and for tests.
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace pel::content {

/// A picture of `width` x `height` pixels: a colour gradient with a darker checker on it.
Texture MakePicture(int width, int height, uint32_t rgba);
/// A GIF of `frames` frames, each of one colour from a fixed palette, shown for the given
/// delays in hundredths of a second, looping for ever.
std::string MakeGif(int width, int height, const std::vector<int>& delaysCentiseconds);
/// An MPEG-4 video in an MP4 file at `path`: `frames` frames at `fps`, a bar moving across a
/// gradient. False with `error` set on failure.
bool WriteVideo(const std::string& path, int width, int height, int fps, int frames, std::string* error = nullptr);

}  // namespace pel::content
