/*
 * Builds a tree of UI objects from JSON text, or refuses the whole text with a logged error.
 * LoadUILayout parses it and LayoutBuilder walks the description depth first: for an object its
 * settings, rectangle and components, then its children. A problem goes into one error text that
 * stops the loops once set, and part paths noted along the way are checked when the tree is
 * complete. Warnings do not refuse a layout and are logged after success.
 */
#include "engine/ui/UILayout.h"

#include <string_view>

#include "engine/core/Debug.h"
#include "engine/json/JsonValue.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UILayoutBuild.h"

namespace pel {

// Matches the whole name, case included; null tells AddComponents that the kind is unknown.
ComponentBuilder FindComponentBuilder(const std::string& kind) {
  static constexpr std::pair<std::string_view, ComponentBuilder> kBuilders[] = {
      {"Canvas", BuildCanvas},     {"RectMask", BuildRectMask},       {"Image", BuildImage},
      {"RawImage", BuildRawImage}, {"Text", BuildText},               {"Button", BuildButton},
      {"Toggle", BuildToggle},     {"ToggleGroup", BuildToggleGroup}, {"Slider", BuildSlider},
      {"ScrollRect", BuildScrollRect}, {"InputField", BuildInputField}, {"EventSystem", BuildEventSystem},
      {"Animator", BuildAnimator},
  };
  for (const auto& [name, build] : kBuilders) {
    if (name == kind) return build;
  }
  return nullptr;
}

namespace {

// Holds the state of one build: the error text, empty while all is well, and the context that
// component builders receive.
class LayoutBuilder {
 public:
  explicit LayoutBuilder(const UILayoutResolver& resolver) : context_{resolver, error_, {}, {}} {}

  std::shared_ptr<GameObject> Build(const JsonValue& root) {
    std::string name = NameOf(root, "the root");
    if (!error_.empty()) return nullptr;
    auto tree = GameObject::CreateTemplate(name);
    Fill(root, *tree, name);
    // Runs last because a path may lead to an object described later than the component that names
    // it.
    CheckParts();
    return error_.empty() ? tree : nullptr;
  }

  const std::string& error() const { return error_; }
  const std::vector<std::string>& warnings() const { return context_.warnings; }

 private:
  /// The "name" of an object description; a fault (said of `where`) when it has none.
  std::string NameOf(const JsonValue& node, const std::string& where) {
    const JsonValue* name = node.kind() == JsonValue::Kind::Object ? node.Find("name") : nullptr;
    if (node.kind() != JsonValue::Kind::Object) {
      Fail(where + ": an object must be a JSON object");
    } else if (!name || name->kind() != JsonValue::Kind::String || name->asString().empty()) {
      Fail(where + ": an object needs a \"name\" text");
    }
    return name ? name->asString() : std::string();
  }

  void Fail(const std::string& problem) {
    // The first problem is kept, so a later one cannot hide the cause.
    if (error_.empty()) error_ = problem;
  }

  // The where text locates the object in messages: a child OK of the root Menu is "Menu/OK", and
  // its second component, a Button, is "Menu/OK component 1 (Button)".
  void Fill(const JsonValue& node, GameObject& object, const std::string& where) {
    LayoutFields f(node, where, error_);
    ReadSettings(f, object);
    ReadRect(f, object);
    AddComponents(f, object);
    AddChildren(f, object);
    f.RejectOthers();
  }

  static void ReadSettings(LayoutFields& f, GameObject& object) {
    std::string unused;
    // NameOf has already supplied the name; it is read again so that RejectOthers does not take it
    // for an unknown key.
    f.String("name", unused);
    // Without its key, active falls back to true, while tag, layer and scale fall back to what the
    // object already has.
    bool active = true;
    f.Bool("active", active);
    object.SetActive(active);
    std::string tag = object.tag();
    f.String("tag", tag);
    object.SetTag(tag);
    int layer = object.layer();
    f.Int("layer", layer);
    object.SetLayer(layer);
    Vec3 scale = object.transform().localScale();
    f.Vector3("scale", scale);
    object.transform().SetLocalScale(scale);
  }

  void ReadRect(LayoutFields& f, GameObject& object) {
    // Added even without a "rect" entry, which leaves the defaults: 100 by 100 units, centred in
    // the parent.
    auto* rt = object.AddComponent<RectTransform>();
    const JsonValue* node = f.Object("rect");
    if (!node) return;
    LayoutFields r(*node, f.where() + " rect", error_);
    r.Vector2("anchorMin", rt->anchorMin);
    r.Vector2("anchorMax", rt->anchorMax);
    r.Vector2("pivot", rt->pivot);
    r.Vector2("anchoredPosition", rt->anchoredPosition);
    r.Vector2("sizeDelta", rt->sizeDelta);
    r.RejectOthers();
  }

  void AddComponents(LayoutFields& f, GameObject& object) {
    const JsonValue* list = f.List("components");
    for (size_t i = 0; list && i < list->items().size() && error_.empty(); ++i) {
      const JsonValue& node = list->items()[i];
      std::string where = f.where() + " component " + std::to_string(i);
      const JsonValue* kind = node.kind() == JsonValue::Kind::Object ? node.Find("kind") : nullptr;
      if (!kind || kind->kind() != JsonValue::Kind::String) {
        Fail(where + ": a component must be an object with a \"kind\" text");
        return;
      }
      ComponentBuilder build = FindComponentBuilder(kind->asString());
      if (!build) {
        Fail(where + ": unknown component kind \"" + kind->asString() + "\"");
        return;
      }
      LayoutFields c(node, where + " (" + kind->asString() + ")", error_);
      std::string unused;
      c.String("kind", unused);
      // A builder has to return a component even after reporting a problem, since it is used right
      // away.
      Component* component = build(c, object, context_);
      bool enabled = true;
      c.Bool("enabled", enabled);
      component->SetEnabled(enabled);
      c.RejectOthers();
    }
  }

  void AddChildren(LayoutFields& f, GameObject& object) {
    const JsonValue* list = f.List("children");
    for (size_t i = 0; list && i < list->items().size() && error_.empty(); ++i) {
      const JsonValue& node = list->items()[i];
      std::string name = NameOf(node, f.where() + " child " + std::to_string(i));
      if (!error_.empty()) return;
      // Created under its parent once the name has passed, then filled by recursion, so nesting in
      // the JSON becomes nesting in the tree.
      GameObject* child = GameObject::Create(name, &object.transform());
      Fill(node, *child, f.where() + "/" + name);
    }
  }

  void CheckParts() {
    for (const auto& check : context_.checks) {
      if (!error_.empty()) return;
      // An empty path resolves to null and fails here too, so checks are meant for paths that were
      // given.
      Transform* at = FindRelativeTransform(check.from->transform(), check.path);
      if (!at || !check.has(*at->gameObject())) {
        Fail(check.where + ": \"" + check.key + "\" path \"" + check.path + "\" leads to no " + check.typeName);
      }
    }
  }

  // Declared before context_, whose initialiser takes it: members are initialised in declaration
  // order.
  std::string error_;
  LayoutContext context_;
};

}  // namespace

std::shared_ptr<GameObject> LoadUILayout(const std::string& jsonText, const UILayoutResolver& resolver) {
  std::string parseError;
  std::optional<JsonValue> root = JsonValue::Parse(jsonText, &parseError);
  if (!root) {
    Debug::LogError("UI layout refused: not JSON: " + parseError);
    return nullptr;
  }
  LayoutBuilder builder(resolver);
  std::shared_ptr<GameObject> tree = builder.Build(*root);
  // Build returns null exactly when it has recorded a problem, so error() has text here.
  if (!tree) {
    Debug::LogError("UI layout refused: " + builder.error());
    return nullptr;
  }
  for (const auto& warning : builder.warnings()) Debug::LogWarning("UI layout: " + warning);
  return tree;
}

}  // namespace pel
