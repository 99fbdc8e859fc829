#pragma once
// The world: the scene, the frame loop and the services every component reaches through it.
//
// One frame (World::Tick), in this order:
//   0. a scene load asked for in the previous frame replaces the scene
//   1. the clock advances; injected input takes effect
//   2. Update of every live component, in creation order (Start first, once)
//   3. routines whose waits are over resume, in the order they were started
//   4. trigger volumes step (enter / leave events) and pointer-down rays from the main camera
//      (none for a press on a UI raycast target)
//   5. LateUpdate of every live component
//   6. before-render hooks, then the renderer (when one is attached)
//   7. routines waiting for the end of the frame resume
//   8. deferred destroys take effect
//   9. frame services (network polling) run, then the main-thread queue drains
// Lifecycle calls (Awake, OnEnable, OnDisable, OnDestroy) happen when the change that causes
// them is made, except destroys, which wait for step 8.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/core/IntStore.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace pel {

class Physics;

class World {
 public:
  explicit World(ApplicationSettings settings = DefaultApplicationSettings());
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  /// The world of this program; exactly one exists at a time.
  static World& Get();
  static bool Exists();

  /// Runs one frame as if `deltaSeconds` had passed.
  void Tick(double deltaSeconds);
  /// Runs frames in real time at the target frame rate until `keepRunning` says no or Quit().
  void RunRealTime(const std::function<bool()>& keepRunning);

  Time& time() { return time_; }
  Input& input() { return input_; }
  Application& application() { return application_; }
  Physics& physics() { return *physics_; }
  MainThreadQueue& mainThreadQueue() { return queue_; }
  /// The persistent integer store, in the persistent-data folder ("prefs.json").
  IntStore& prefs();

  /// Registers a scene builder under a build number.
  void RegisterScene(int buildIndex, const std::string& name, std::function<void()> build);
  /// Replaces the scene at the start of the next frame; persistent objects survive.
  void LoadScene(int buildIndex);
  /// The same by the scene's registered name; an unknown name is logged.
  void LoadScene(const std::string& name);
  int activeSceneIndex() const { return activeScene_; }
  std::string activeSceneName() const;

  /// Called every frame at step 9 (for example to poll network transfers). Returns an id.
  int AddFrameService(std::function<void()> service);
  void RemoveFrameService(int id);
  /// Called every frame at step 6 before rendering, while `owner` lives. Returns an id.
  int AddBeforeRenderHook(Component* owner, std::function<void()> hook);
  void RemoveBeforeRenderHook(int id);
  void SetRenderer(std::function<void()> render) { renderer_ = std::move(render); }

  /// A service of this world (for example the HTTP client), made on first use as T(World&) and
  /// released at shutdown, after the objects.
  template <class T>
  T& Service();
  /// The service of type T when it was made already, else null.
  template <class T>
  T* FindService() const;

  /// Root objects of the scene, in creation order.
  const std::vector<std::shared_ptr<GameObject>>& roots() const { return roots_; }

  /// The scene's components of type T (or derived from it), active or not, in the order of a
  /// depth-first walk from the roots (an object's own in their order, then its children's).
  /// Kept between calls and made again only after objects or components came, went or moved,
  /// which also ends the list's validity.
  /// `type` names the list; `wanted` tells its members (a test of the dynamic type).
  const std::vector<Component*>& ComponentsOfType(std::type_index type, bool (*wanted)(Component*));

  /// Runs the quit listeners and destroys every object at once (lifecycle calls included).
  void Shutdown();

 private:
  friend class GameObject;
  friend class Transform;
  friend class Component;
  friend struct Routine::promise_type;

  // Scene membership and lifecycle.
  /// Puts `object` under `parent`, or among the roots of the current world when null.
  static void Place(std::shared_ptr<GameObject> object, Transform* parent);
  static void Reparent(GameObject& object, Transform* parent);
  static std::shared_ptr<GameObject> TakeOwnership(GameObject& object);
  static void MarkDestroyed(GameObject& object);
  static void DetachComponent(Component& component);
  template <class F>
  static void ForEachInTree(GameObject& root, F&& visit);
  void RefreshHierarchy(GameObject& object);
  void Sync(Component& component);
  void Register(const std::shared_ptr<Component>& component);
  void RequestDestroy(GameObject* object, double delaySeconds);
  void RequestDestroy(Component* component);
  void DestroyNow(GameObject& object);
  void DestroyComponentNow(Component& component);
  void FlushDestroys();
  void PurgeDestroyed();
  void ReplaceScene();

  // Routines.
  RoutineHandle StartRoutine(Component& owner, Routine routine);
  void StopRoutine(const RoutineHandle& handle);
  void StopRoutinesOf(const Component& owner);
  void Stop(RoutineState& state);
  void Resume(RoutineState& state);
  void ResumeRoutines(bool endOfFrame);
  bool Ready(const RoutineState& state, bool endOfFrame) const;
  void SweepRoutines();

  void RunUpdates(bool late);
  /// The tree of objects or their components changed: the lists by type are made again.
  static void Changed(World* world) {
    if (world) ++world->structureVersion_;
  }
  void CollectComponents(bool (*wanted)(Component*), std::vector<Component*>& out) const;
  struct Hook;
  void RunHooks(std::vector<Hook>& hooks);

  Time time_;
  Input input_;
  Application application_;
  std::unique_ptr<Physics> physics_;
  std::unique_ptr<IntStore> prefs_;
  MainThreadQueue queue_;

  std::vector<std::shared_ptr<GameObject>> roots_;
  std::vector<std::shared_ptr<Component>> components_;
  std::vector<std::shared_ptr<RoutineState>> routines_;

  struct PendingDestroy {
    Ref<GameObject> object;
    Ref<Component> component;
    int64_t atMicros;
  };
  std::vector<PendingDestroy> pendingDestroys_;

  struct Scene {
    std::string name;
    std::function<void()> build;
  };
  std::map<int, Scene> scenes_;
  int activeScene_ = -1;
  int pendingScene_ = -1;

  struct Hook {
    int id;
    Ref<Component> owner;
    bool owned;
    std::function<void()> fn;
  };
  std::vector<Hook> frameServices_;
  std::vector<Hook> beforeRender_;
  int nextHookId_ = 1;
  std::function<void()> renderer_;
  bool shutDown_ = false;
  std::vector<std::pair<std::type_index, std::shared_ptr<void>>> services_;
  /// Nesting of RunUpdates, during which the component list is only appended to.
  int updating_ = 0;
  uint64_t structureVersion_ = 1;
  struct TypedList {
    uint64_t version = 0;
    std::vector<Component*> components;
  };
  std::map<std::type_index, TypedList> typed_;
};

template <class T>
T* World::FindService() const {
  for (const auto& [type, service] : services_) {
    if (type == std::type_index(typeid(T))) return static_cast<T*>(service.get());
  }
  return nullptr;
}

template <class T>
T& World::Service() {
  if (T* made = FindService<T>()) return *made;
  auto service = std::make_shared<T>(*this);
  services_.emplace_back(std::type_index(typeid(T)), service);
  return *service;
}

}  // namespace pel
