// Builder of the animation players of a UI layout.
#include <algorithm>

#include "engine/anim/Animator.h"
#include "engine/ui/UILayoutBuild.h"

namespace pel {
namespace {

/// Each element of `list` as an object, read by `read`; a fault names the element.
template <class Item, class Read>
std::vector<Item> ReadItems(LayoutFields& f, const char* key, std::string& error, Read read) {
  // Stays empty when the list is absent or of the wrong kind, since `f.List` then gives null and
  // the loop below does not run.
  std::vector<Item> items;
  const JsonValue* list = f.List(key);
  // `f.failed()` also ends the loop after a fault inside an element, because the element readers
  // write to the same `error` string as `f`. The caller must therefore pass the string that `f`
  // was made with.
  for (size_t i = 0; list && i < list->items().size() && !f.failed(); ++i) {
    const JsonValue& element = list->items()[i];
    // Element names nest: the second entry of "states" is reported as the parent's own name
    // followed by " states[1]".
    std::string where = f.where() + " " + key + "[" + std::to_string(i) + "]";
    if (element.kind() != JsonValue::Kind::Object) {
      f.Fail(std::string(key) + "[" + std::to_string(i) + "] must be an object");
      break;
    }
    LayoutFields fields(element, where, error);
    items.push_back(read(fields));
    // Has to follow `read`, which is what marks the known fields as asked for.
    fields.RejectOthers();
  }
  return items;
}

AnimatorState ReadState(LayoutFields& f) {
  AnimatorState s;
  f.String("name", s.name);
  f.Float("length", s.length);
  f.Bool("loop", s.loop);
  f.Enum("endAction", {{"None", ClipEndAction::None}, {"DeactivateObject", ClipEndAction::DeactivateObject}},
         s.endAction);
  f.String("next", s.next);
  // Transitions, "next" and "defaultState" refer to a state by its name, so a nameless one is
  // refused here.
  if (s.name.empty()) f.Fail("a state needs a \"name\"");
  return s;
}

// Takes the texts as they come; a missing "to" is refused later by `CheckNames`, once the states
// are known.
AnimatorTransition ReadTransition(LayoutFields& f) {
  AnimatorTransition t;
  f.String("from", t.from);
  f.String("trigger", t.trigger);
  f.String("to", t.to);
  return t;
}

/// A fault unless every state that the player names exists.
void CheckNames(LayoutFields& f, const Animator& a) {
  // An empty name counts as known because these references are optional. "to" is the exception and
  // is tested separately below.
  auto known = [&](const std::string& name) { return name.empty() || a.HasState(name); };
  auto unknown = [&](const char* what, const std::string& name) {
    f.Fail(std::string(what) + " names no state: \"" + name + "\"");
  };
  if (!known(a.defaultState)) unknown("\"defaultState\"", a.defaultState);
  for (const auto& s : a.states) {
    if (!known(s.next)) unknown("a state's \"next\"", s.next);
  }
  for (const auto& t : a.transitions) {
    if (!known(t.from)) unknown("a transition's \"from\"", t.from);
    if (t.to.empty() || !a.HasState(t.to)) unknown("a transition's \"to\"", t.to);
  }
}

}  // namespace

Component* BuildAnimator(LayoutFields& f, GameObject& object, LayoutContext& context) {
  auto* animator = object.AddComponent<Animator>();
  std::string& error = context.error;
  animator->states = ReadItems<AnimatorState>(f, "states", error, ReadState);
  animator->transitions = ReadItems<AnimatorTransition>(f, "transitions", error, ReadTransition);
  f.String("defaultState", animator->defaultState);
  f.Float("speed", animator->speed);
  // Runs after both lists and "defaultState" are read, so a state may name one that comes later in
  // the text. After a fault the lists may be cut short, and checking them would be pointless.
  if (!f.failed()) CheckNames(f, *animator);
  return animator;
}

}  // namespace pel
