/*
 * Walks a transform path one segment at a time and stops at the first miss; empty segments are
 * skipped, so "a//b" leads where "a/b" does.
 */
#include "engine/ui/RelativePath.h"

#include <sstream>

namespace pel {

Transform* FindRelativeTransform(const Transform& from, const std::string& path) {
  if (path.empty()) return nullptr;
  auto* at = const_cast<Transform*>(&from);
  std::stringstream parts(path);
  std::string name;
  while (at && std::getline(parts, name, '/')) {
    if (name.empty() || name == ".") continue;
    at = name == ".." ? at->parent() : at->Find(name);
  }
  return at;
}

}  // namespace pel
