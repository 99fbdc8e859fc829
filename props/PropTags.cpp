/*
 * Keeps one map from tag to initialiser for the whole program, filled by registration and read by
 * lookup.
 */
#include "props/PropTags.h"

#include <map>

namespace pel {
namespace {

// Built on first use, so registration does not depend on static initialisation order.
std::map<std::string, PropTag>& Registry() {
  static std::map<std::string, PropTag> registry;
  return registry;
}

}  // namespace

void PropTags::Register(const std::string& tag, PropTag initialiser) { Registry()[tag] = std::move(initialiser); }

const PropTag* PropTags::Find(const std::string& tag) {
  auto it = Registry().find(tag);
  return it == Registry().end() ? nullptr : &it->second;
}

}  // namespace pel
