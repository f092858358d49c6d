#pragma once
// The running engine: owns every object, dispatches the lifecycle, runs the frame,
// holds time, the random generator, the stored settings and the scene state.
// Exactly one Runtime is current; tests make their own (it becomes current while it
// lives).
//
// One frame (Frame):
//   1. systems: FrameBegin (input)
//   2. pending OnStart calls
//   3. as many physics steps as the scaled time owes; each: OnStep of behaviours,
//      systems' PhysicsStep (world step, then queued contact/trigger events), waits on
//      WaitStep
//   4. OnUpdate of behaviours
//   5. timed sequences and delayed calls that are due
//   6. OnLateUpdate of behaviours
//   7. systems: Draw
//   8. sequences waiting for the end of the frame
//   9. destruction queue, then a pending scene load

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/storage/settings_store.hpp"

namespace engine {

class Scheduler;
class ProjectSettings;

// Engine services (physics, drawing, input, audio) hook into the frame through this.
class System {
 public:
  virtual ~System() = default;
  virtual void FrameBegin() {}
  virtual void PhysicsStep(float dt) {}
  virtual void Draw() {}
  // Called before the objects of the active scene are destroyed by a scene load.
  virtual void SceneUnloading() {}
  // Called when an object is about to be destroyed (after its components' OnDestroy).
  virtual void ObjectDestroyed(Object& o) {}
  // Called when an object's active-in-hierarchy state may have changed.
  virtual void ObjectActivationChanged(Object& o) {}
  virtual void LayerChanged(Object& o) {}
  // Adds this service's view of an object to the --dump output (body velocities...).
  virtual void Dump(const Object& o, nlohmann::json& out) const {}
  // Lower runs first within each phase.
  virtual int Order() const { return 0; }
};

struct SceneInfo {
  std::string name;
  std::string path;
  int buildIndex = -1;
  int id = 0;  // changes with every load
};

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Current();
  static bool HasCurrent();

  // ---- objects ----
  // Makes an active, empty object in the active scene (or under parent).
  Object* CreateObject(std::string name, Transform* parent = nullptr);
  // Removal at the end of this frame, or after a delay in game seconds.
  void Destroy(Object* o, float delaySeconds = 0);
  void Destroy(Component* c, float delaySeconds = 0);
  // Removal now; for loaders and tests. Not safe from inside the object's own callbacks.
  void DestroyImmediate(Object* o);
  void DontDestroyOnLoad(Object* o);

  // Live objects (not queued for destruction), roots in creation order.
  std::vector<Object*> Roots() const;
  std::vector<Object*> AllObjects(bool includeInactive = true) const;
  Object* FindObject(std::string_view name) const;  // active objects only
  Object* FindWithTag(std::string_view tag) const;
  std::vector<Object*> FindAllWithTag(std::string_view tag) const;

  template <class T>
  T* FindFirst(bool includeInactive = false) const {
    for (Component* c : components_)
      if (Live(c, includeInactive))
        if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (Live(c, includeInactive))
        if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }

  // ---- the frame ----
  // Runs one frame of the given real length (seconds, before the cap).
  void Frame(double realSeconds);
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  bool paused() const { return appPaused_; }
  // Application pause or resume (window minimised, phone call): OnPause on behaviours.
  void SetApplicationPaused(bool paused);
  // How many physics steps the scaled time owes now (for tests of the accumulator).
  Scheduler& scheduler() { return *scheduler_; }

  // ---- services ----
  RandomState& random() { return random_; }
  SettingsStore& settings() { return settings_; }
  ProjectSettings& project();
  void SetAssetsDir(std::filesystem::path dir);
  const std::filesystem::path& assetsDir() const { return assetsDir_; }
  // No window, no audio output, no browser. Set by the app shell from --headless; any
  // other runtime (tests, tools) is headless.
  bool headless() const { return headless_; }
  void SetHeadless(bool headless) { headless_ = headless; }

  // Systems are made on first use and live as long as the runtime.
  template <class T>
  T& GetSystem() {
    auto it = systems_.find(std::type_index(typeid(T)));
    if (it != systems_.end()) return static_cast<T&>(*it->second);
    auto sys = std::make_unique<T>();
    T& ref = *sys;
    AddSystem(std::type_index(typeid(T)), std::move(sys));
    return ref;
  }
  template <class T>
  T* FindSystem() const {
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // ---- scenes ----
  // Queues a load for the end of the frame. Names resolve through the build list in
  // the project settings; a name ending in .json (or with a slash) is a file path.
  void LoadScene(std::string_view nameOrPath);
  void LoadScene(int buildIndex);
  // Loads now, replacing the active scene. On failure returns the error text and keeps
  // the current scene.
  std::optional<std::string> LoadSceneNow(std::string_view nameOrPath);
  const SceneInfo& activeScene() const { return activeScene_; }
  bool sceneLoadPending() const { return pendingScene_.has_value(); }

  const std::vector<System*>& systems() const { return systemOrder_; }

  // ---- internals used by Object, Component and the loaders ----
  Object* NewObject(std::string name, Transform* parent, bool staged);
  // Runs creation and enable steps on staged objects (a freshly loaded tree).
  void Activate(const std::vector<Object*>& staged);
  void Register(Component* c);
  void OnComponentAttached(Component* c, bool runCreation);
  void ActivationChanged(Object& o, bool wasActive);
  void ComponentEnabledChanged(Component& c);
  void NotifyLayerChanged(Object& o);
  bool InFrame() const { return inFrame_; }

 private:
  struct PendingDestroy {
    Ref<Object> object;
    Ref<Component> component;
    double at;
  };
  struct PendingScene {
    std::string nameOrPath;
    int buildIndex = -1;
  };

  static bool Live(const Component* c, bool includeInactive);
  void AddSystem(std::type_index key, std::unique_ptr<System> sys);
  void RunStarts();
  void RunFixedSteps();
  void ForEachBehaviour(void (Component::*fn)());
  void ProcessDestroyQueue(bool all);
  void DestroyNow(Object* o);
  void WarnRemoving(Object& o);
  void DestroyComponentNow(Component* c);
  void Compact();
  void UnloadActiveScene();
  void SendEnable(Object& o, bool enable);
  void TryEnable(Component& c);
  void TryDisable(Component& c);

  TimeState time_;
  RandomState random_;
  SettingsStore settings_;
  std::unique_ptr<ProjectSettings> project_;
  std::filesystem::path assetsDir_;
  std::unique_ptr<Scheduler> scheduler_;

  std::vector<std::unique_ptr<Object>> objects_;  // owner; null slots compacted later
  std::vector<Component*> components_;            // dispatch list in creation order
  bool needsCompact_ = false;
  std::vector<PendingDestroy> destroyQueue_;
  std::unordered_map<std::type_index, std::unique_ptr<System>> systems_;
  std::vector<System*> systemOrder_;

  SceneInfo activeScene_;
  std::optional<PendingScene> pendingScene_;
  int nextSceneId_ = 1;
  bool inFrame_ = false;
  bool appPaused_ = false;
  bool headless_ = true;
  Runtime* previous_ = nullptr;
};

// Free-standing shorthands for game code.
inline Object* CreateObject(std::string name, Transform* parent = nullptr) {
  return Runtime::Current().CreateObject(std::move(name), parent);
}
inline void Destroy(Object* o, float delay = 0) { Runtime::Current().Destroy(o, delay); }
inline void Destroy(Component* c, float delay = 0) { Runtime::Current().Destroy(c, delay); }
template <class T>
T* FindFirst(bool includeInactive = false) {
  return Runtime::Current().FindFirst<T>(includeInactive);
}
template <class T>
std::vector<T*> FindAll(bool includeInactive = false) {
  return Runtime::Current().FindAll<T>(includeInactive);
}

class SceneManager {
 public:
  static void LoadScene(std::string_view name) { Runtime::Current().LoadScene(name); }
  static void LoadScene(int buildIndex) { Runtime::Current().LoadScene(buildIndex); }
  static const SceneInfo& ActiveScene() { return Runtime::Current().activeScene(); }
};

}  // namespace engine
