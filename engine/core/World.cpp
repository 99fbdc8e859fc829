/*
 * Runs the frame loop, owns the scene tree and carries objects and components through their lives.
 * Tree changes go through Place and TakeOwnership, after which RefreshHierarchy recomputes which
 * objects are active and Sync makes the lifecycle calls that follow from it. Destroy requests are
 * queued and carried out by FlushDestroys once updates and rendering are over. components_ holds
 * registered components until PurgeDestroyed, so one destroyed in mid-frame stays in memory while
 * loops still read it. structureVersion_ goes up when the tree changes and tells the lists by type
 * when to collect again.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <thread>

#include "engine/core/Debug.h"
#include "engine/core/Guarded.h"
#include "engine/physics/Physics.h"

namespace pel {
namespace {

World* g_world = nullptr;

}  // namespace

template <class F>
void World::ForEachInTree(GameObject& root, F&& visit) {
  visit(root);
  // Copied after the visit and holding shared pointers, so the visitor may add or remove children
  // without breaking the loop.
  auto children = root.transform_.children_;
  for (const auto& child : children) ForEachInTree(*child, visit);
}

World::World(ApplicationSettings settings)
    : application_(std::move(settings)), physics_(std::make_unique<Physics>()) {
  assert(!g_world && "only one World may exist at a time");
  g_world = this;
}

World::~World() {
  // Runs before g_world is cleared, as OnDestroy code may still call Get().
  Shutdown();
  g_world = nullptr;
}

World& World::Get() {
  assert(g_world && "no World exists");
  return *g_world;
}

bool World::Exists() { return g_world != nullptr; }

IntStore& World::prefs() {
  if (!prefs_) prefs_ = std::make_unique<IntStore>(application_.persistentDataPath() + "/prefs.json");
  return *prefs_;
}

// ---- the frame -------------------------------------------------------------------------

void World::Tick(double deltaSeconds) {
  if (pendingScene_ >= 0) ReplaceScene();
  time_.Advance(deltaSeconds);
  input_.BeginFrame();
  RunUpdates(false);
  ResumeRoutines(false);
  physics_->Step();
  RunUpdates(true);
  RunHooks(beforeRender_);
  if (renderer_) renderer_();
  ResumeRoutines(true);
  FlushDestroys();
  RunHooks(frameServices_);
  queue_.Drain();
  SweepRoutines();
}

void World::RunRealTime(const std::function<bool()>& keepRunning) {
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  while (!application_.quitRequested() && keepRunning()) {
    auto start = Clock::now();
    Tick(std::chrono::duration<double>(start - last).count());
    last = start;
    int fps = application_.targetFrameRate();
    // At 60 the frame is due 16666 microseconds after its start, whatever part of that the work
    // took; 0 or less runs without a pause.
    if (fps > 0) std::this_thread::sleep_until(start + std::chrono::microseconds(1000000 / fps));
  }
}

void World::RunUpdates(bool late) {
  // Taken before the loop, so a component made during this pass waits for the next one: made in an
  // Update, it is passed over in LateUpdate too, as it has not started.
  const size_t count = components_.size();
  // The list only grows while updates run (destroys are purged at step 8), so the entries hold
  // every component alive: read by index, as a component made in an update may move the list.
  ++updating_;
  for (size_t i = 0; i < count; ++i) {
    Component* c = components_[i].get();
    if (!c->live_) continue;
    if (late) {
      if (c->started_) Guarded("LateUpdate", [&] { c->LateUpdate(); });
      continue;
    }
    if (!c->started_) {
      c->started_ = true;
      Guarded("Start", [&] { c->Start(); });
      if (!c->live_) continue;
    }
    Guarded("Update", [&] { c->Update(); });
  }
  --updating_;
}

int World::AddFrameService(std::function<void()> service) {
  frameServices_.push_back({nextHookId_, nullptr, false, std::move(service)});
  return nextHookId_++;
}

void World::RemoveFrameService(int id) {
  std::erase_if(frameServices_, [id](const Hook& h) { return h.id == id; });
}

int World::AddBeforeRenderHook(Component* owner, std::function<void()> hook) {
  // The flag is stored apart, since the Ref of a dead owner reads null just like that of a hook
  // with none.
  beforeRender_.push_back({nextHookId_, Ref<Component>(owner), owner != nullptr, std::move(hook)});
  return nextHookId_++;
}

void World::RemoveBeforeRenderHook(int id) {
  std::erase_if(beforeRender_, [id](const Hook& h) { return h.id == id; });
}

void World::RunHooks(std::vector<Hook>& hooks) {
  std::erase_if(hooks, [](const Hook& h) { return h.owned && !h.owner; });
  // Hooks may add or remove hooks while running: the copy keeps the loop valid, added ones wait
  // for the next run, and the search by id skips removed ones.
  auto snapshot = hooks;
  for (auto& hook : snapshot) {
    bool stillThere = std::any_of(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.id == hook.id; });
    if (!stillThere || (hook.owned && (!hook.owner || !hook.owner->isActiveAndEnabled()))) continue;
    Guarded("frame hook", hook.fn);
  }
}

// ---- scenes ----------------------------------------------------------------------------

void World::RegisterScene(int buildIndex, const std::string& name, std::function<void()> build) {
  scenes_[buildIndex] = Scene{name, std::move(build)};
}

void World::LoadScene(int buildIndex) {
  if (!scenes_.count(buildIndex)) {
    Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
    return;
  }
  pendingScene_ = buildIndex;
}

void World::LoadScene(const std::string& name) {
  for (const auto& [index, scene] : scenes_) {
    if (scene.name == name) return LoadScene(index);
  }
  Debug::LogError("LoadScene: no scene named \"" + name + "\"");
}

std::string World::activeSceneName() const {
  auto it = scenes_.find(activeScene_);
  return it == scenes_.end() ? std::string() : it->second.name;
}

void World::ReplaceScene() {
  int index = pendingScene_;
  // Cleared first, so a LoadScene made while objects die or the builder runs is kept for the next
  // frame.
  pendingScene_ = -1;
  auto roots = roots_;
  for (const auto& root : roots) {
    if (!root->persistent_) DestroyNow(*root);
  }
  PurgeDestroyed();
  activeScene_ = index;
  Guarded("scene build", scenes_[index].build);
}

void World::Shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  application_.Quit();
  auto roots = roots_;
  for (const auto& root : roots) DestroyNow(*root);
  PurgeDestroyed();
  pendingDestroys_.clear();
  SweepRoutines();
  // Newest first, so a service can rely on the ones it used when it was made.
  while (!services_.empty()) services_.pop_back();
}

// ---- membership and lifecycle ----------------------------------------------------------

void World::Place(std::shared_ptr<GameObject> object, Transform* parent) {
  // Null for a template, an object outside any world, whose tree is linked but neither registered
  // nor woken.
  World* world = parent ? parent->owner_->world_ : &Get();
  object->transform_.parent_ = parent;
  (parent ? parent->children_ : world->roots_).push_back(object);
  Changed(world);
  object->transform_.MarkDirty();
  if (!world) return;
  const bool parentDying = parent && parent->owner_->destroyPending_;
  ForEachInTree(*object, [world, parentDying](GameObject& node) {
    // Made under an object that is being destroyed: it goes with it, never awake.
    if (parentDying) node.destroyPending_ = true;
    // A move within the world must not add the components to components_ a second time, or they
    // would update twice a frame.
    if (node.world_ == world) return;
    node.world_ = world;
    for (const auto& c : node.components_) world->Register(c);
  });
  // Comes after the whole tree is registered, so an Awake already finds its children in the world.
  world->RefreshHierarchy(*object);
}

void World::Reparent(GameObject& object, Transform* parent) {
  if (!parent && !object.world_) {
    Debug::LogError("a template's child can only move under another object: " + object.name());
    return;
  }
  if (object.destroyPending_) {
    Debug::LogError("an object being destroyed cannot move: " + object.name());
    return;
  }
  if (object.world_ && parent && !parent->owner_->world_) {
    Debug::LogError("a scene object cannot move into a template: " + object.name());
    return;
  }
  Place(TakeOwnership(object), parent);
}

std::shared_ptr<GameObject> World::TakeOwnership(GameObject& object) {
  std::shared_ptr<GameObject> self = std::static_pointer_cast<GameObject>(object.shared_from_this());
  Transform* parent = object.transform_.parent_;
  auto* list = parent ? &parent->children_ : (object.world_ ? &object.world_->roots_ : nullptr);
  if (list) std::erase(*list, self);
  object.transform_.parent_ = nullptr;
  Changed(object.world_);
  return self;
}

void World::RefreshHierarchy(GameObject& object) {
  const Transform* parent = object.transform_.parent_;
  // Parents are refreshed before children, so the parent's flag is already current; an object
  // without a world is never active.
  bool active = object.world_ && object.activeSelf_ && (!parent || parent->owner_->activeInHierarchy_);
  bool was = object.activeInHierarchy_;
  object.activeInHierarchy_ = active;
  auto components = object.components_;
  for (const auto& c : components) {
    // Before Sync, so the routines are stopped by the time OnDisable is called.
    if (was && !active) StopRoutinesOf(*c);
    Sync(*c);
  }
  auto children = object.transform_.children_;
  for (const auto& child : children) RefreshHierarchy(*child);
}

void World::Sync(Component& c) {
  auto activeNow = [&] {
    const GameObject* go = c.owner_;
    return go && go->world_ == this && go->activeInHierarchy_ && !go->destroyPending_ && !c.destroyPending_;
  };
  if (!c.awoken_ && activeNow()) {
    // Set before the call, so a Sync reached from inside Awake does not awaken it again.
    c.awoken_ = true;
    Guarded("Awake", [&] { c.Awake(); });
  }
  // Asked again because Awake may have deactivated or destroyed the object. A disabled component
  // on an active object gets Awake but not OnEnable.
  bool live = activeNow() && c.enabled_ && c.awoken_;
  if (live == c.live_) return;
  c.live_ = live;
  if (live) {
    Guarded("OnEnable", [&] { c.OnEnable(); });
  } else {
    Guarded("OnDisable", [&] { c.OnDisable(); });
  }
}

void World::Register(const std::shared_ptr<Component>& component) {
  components_.push_back(component);
  Changed(this);
}

const std::vector<Component*>& World::ComponentsOfType(std::type_index type, bool (*wanted)(Component*)) {
  TypedList& list = typed_[type];
  // New lists have version 0 and the world starts at 1, so the first request collects.
  if (list.version != structureVersion_) {
    list.components.clear();
    CollectComponents(wanted, list.components);
    list.version = structureVersion_;
  }
  return list.components;
}

void World::CollectComponents(bool (*wanted)(Component*), std::vector<Component*>& out) const {
  std::vector<const GameObject*> stack;
  // Pushed in reverse so that the first is popped first: roots A, B are pushed as B, A, and A's
  // children then land above B.
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
  while (!stack.empty()) {
    const GameObject* go = stack.back();
    stack.pop_back();
    if (go->IsDestroyed()) continue;
    for (const auto& c : go->components_) {
      if (wanted(c.get())) out.push_back(c.get());
    }
    const auto& children = go->transform_.children_;
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->get());
  }
}

void World::RequestDestroy(GameObject* object, double delaySeconds) {
  int64_t delay = static_cast<int64_t>(delaySeconds > 0 ? delaySeconds * 1e6 : 0);
  pendingDestroys_.push_back({Ref<GameObject>(object), nullptr, time_.timeMicros() + delay});
}

void World::RequestDestroy(Component* component) {
  pendingDestroys_.push_back({nullptr, Ref<Component>(component), time_.timeMicros()});
}

void World::FlushDestroys() {
  // Destroys asked for by OnDestroy take effect in the same frame; the bound stops a cycle.
  for (int pass = 0; pass < 16 && !pendingDestroys_.empty(); ++pass) {
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& entry : pendingDestroys_) {
      if (!entry.object && !entry.component) continue;
      (entry.atMicros <= time_.timeMicros() ? due : later).push_back(entry);
    }
    // Stored before anything is destroyed, so requests from OnDestroy join this list and are found
    // by the next pass.
    pendingDestroys_ = std::move(later);
    if (due.empty()) break;
    for (auto& entry : due) {
      // Looked up again, as an earlier entry may have destroyed it, for example as a child.
      if (GameObject* go = entry.object.Get()) DestroyNow(*go);
      if (Component* c = entry.component.Get()) DestroyComponentNow(*c);
    }
  }
  PurgeDestroyed();
}

// Works in passes over the whole tree: mark as pending, disable, call OnDestroy, mark as
// destroyed, detach. The tree's OnDisable calls therefore come before its first OnDestroy, and
// since Refs read null only after the marking, objects of the tree can still reach each other in
// both.
void World::DestroyNow(GameObject& object) {
  if (object.destroyed_) return;
  ForEachInTree(object, [](GameObject& node) { node.destroyPending_ = true; });
  ForEachInTree(object, [this](GameObject& node) {
    auto components = node.components_;
    for (const auto& c : components) {
      StopRoutinesOf(*c);
      Sync(*c);
    }
  });
  ForEachInTree(object, [this](GameObject& node) {
    auto components = node.components_;
    for (const auto& c : components) {
      // A component that was never awake gets no OnDestroy, and one destroyed by an earlier
      // callback does not get a second.
      if (c->awoken_ && !c->destroyed_) Guarded("OnDestroy", [&] { c->OnDestroy(); });
      StopRoutinesOf(*c);
    }
  });
  MarkDestroyed(object);
  ForEachInTree(object, [this](GameObject& node) {
    for (const auto& c : node.components_) StopRoutinesOf(*c);
  });
  // The returned pointer is dropped, so the object may be freed here; callers must not touch it
  // afterwards unless they hold their own.
  TakeOwnership(object);
}

void World::DestroyComponentNow(Component& c) {
  if (c.destroyed_) return;
  c.destroyPending_ = true;
  StopRoutinesOf(c);
  Sync(c);
  if (c.awoken_) Guarded("OnDestroy", [&] { c.OnDestroy(); });
  StopRoutinesOf(c);
  // Only the owner's reference goes; components_ still holds a registered component until the
  // purge.
  DetachComponent(c);
}

void World::MarkDestroyed(GameObject& object) {
  Changed(object.world_);
  ForEachInTree(object, [](GameObject& node) {
    node.destroyed_ = true;
    for (const auto& c : node.components_) c->destroyed_ = true;
  });
}

void World::DetachComponent(Component& c) {
  c.destroyed_ = true;
  if (!c.owner_) return;
  Changed(c.owner_->world_);
  std::erase_if(c.owner_->components_, [&c](const auto& p) { return p.get() == &c; });
}

void World::PurgeDestroyed() {
  // An update that shuts the world down or loads a scene at once leaves the purge to the frame.
  if (updating_ > 0) return;
  std::erase_if(components_, [](const auto& c) { return c->destroyed_; });
}

}  // namespace pel
