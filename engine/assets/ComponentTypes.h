#pragma once
// Components named in content: a model node's "components" property lists entries such as
// {"type": "Animator", "states": [...]}, and each type name maps to a reader that adds the
// component to the object and applies the entry's settings. The engine's own components are
// known from the start; module code registers its behaviours before it loads content.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/json/JsonValue.h"

namespace pel {

class GameObject;

/// A component entry whose type was not registered when the content loaded, kept on its object
/// with its settings so that code registered later can still find and apply it.
class AuthoredComponent : public Behaviour<AuthoredComponent> {
 public:
  std::string type;
  /// The whole entry, "type" included.
  JsonValue settings;
};

/// Adds a component to `object` from `settings` (the whole entry, "type" included); false with
/// `error` set when a setting is wrong.
using ComponentReader = std::function<bool(GameObject& object, const JsonValue& settings, std::string& error)>;

/// Makes `type` known to content loading; a second registration of a type replaces the first.
void RegisterComponentType(const std::string& type, ComponentReader reader);
bool IsComponentTypeRegistered(const std::string& type);
/// Every type name known, sorted.
std::vector<std::string> RegisteredComponentTypes();

/// Adds the component `settings` describes; an entry of an unknown type becomes an
/// AuthoredComponent. A missing type or a wrong setting gives false with `error` set, and the
/// object is left without that component.
bool AddComponentFromSettings(GameObject& object, const JsonValue& settings, std::string& error);

}  // namespace pel
