#pragma once
// Pictures that ship inside the program, drawn in code: the default texture shown where a
// picture is missing and the small icons the UI needs before any bundle is loaded.
//
//   "Textures/DefaultTex"                       grey placeholder, 64 x 64
//   "Textures/Signal0" ... "Textures/Signal3"   signal strength, 0 to 3 lit bars, 64 x 64
//   "Textures/Comment0", "Textures/Comment1"    comments off (grey outline) and on (filled), 64 x 64
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Texture.h"

namespace pel {

/// The built-in picture named `path`, made once and shared by every caller for the life of the
/// program (treat its pixels as read-only); null for any other name, without a log line.
std::shared_ptr<Texture> BuiltinTexture(const std::string& path);
/// The names BuiltinTexture knows, in the order listed above.
std::vector<std::string> BuiltinTextureNames();

}  // namespace pel
