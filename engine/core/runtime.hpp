#pragma once
// The running engine: a thin owner of its parts, each readable alone:
//   ObjectRegistry  every object and component, the finders (object_registry.hpp)
//   Lifecycle       creation, enable, the frame, the destroy queue (lifecycle.hpp)
//   SceneControl    the active scene, loads, objects that survive loads (scene_control.hpp)
//   services        the engine's System services, made at start-up (system.hpp)
// plus time, the random generator, the project settings, the viewport and the
// scheduler. Exactly one Runtime is current; tests make their own (it becomes current
// while it lives). The frame's phases are listed in lifecycle.hpp.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/lifecycle.hpp"
#include "engine/core/object.hpp"
#include "engine/core/object_registry.hpp"
#include "engine/core/random.hpp"
#include "engine/core/scene_control.hpp"
#include "engine/core/system.hpp"
#include "engine/core/time.hpp"
#include "engine/core/viewport.hpp"

namespace engine {

class Scheduler;
class ProjectSettings;
class SettingsStore;  // engine/storage, a service of the storage layer

class Runtime {
 public:
  Runtime();
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  static Runtime& Current();
  static bool HasCurrent();

  // ---- the parts ----
  ObjectRegistry& objects() { return *objects_; }
  const ObjectRegistry& objects() const { return *objects_; }
  Lifecycle& lifecycle() { return *lifecycle_; }
  SceneControl& scenes() { return *scenes_; }

  // ---- objects ----
  // Makes an active, empty object in the active scene (or under parent).
  Object* CreateObject(std::string name, Transform* parent = nullptr);
  // Removal at the end of this frame, or after a delay in game seconds.
  void Destroy(Object* o, float delaySeconds = 0) { lifecycle_->Destroy(o, delaySeconds); }
  void Destroy(Component* c, float delaySeconds = 0) { lifecycle_->Destroy(c, delaySeconds); }
  // Removal now; for loaders and tests. Not safe from inside the object's own callbacks.
  void DestroyImmediate(Object* o) { lifecycle_->DestroyNow(o); }
  void DontDestroyOnLoad(Object* o) { scenes_->DontDestroyOnLoad(o); }

  // Live objects (not queued for destruction), roots in creation order.
  std::vector<Object*> Roots() const { return objects_->Roots(); }
  std::vector<Object*> AllObjects(bool includeInactive = true) const { return objects_->AllObjects(includeInactive); }
  Object* FindObject(std::string_view name) const { return objects_->FindObject(name); }
  Object* FindWithTag(std::string_view tag) const { return objects_->FindWithTag(tag); }
  std::vector<Object*> FindAllWithTag(std::string_view tag) const { return objects_->FindAllWithTag(tag); }
  template <class T>
  T* FindFirst(bool includeInactive = false) const {
    return objects_->FindFirst<T>(includeInactive);
  }
  template <class T>
  std::vector<T*> FindAll(bool includeInactive = false) const {
    return objects_->FindAll<T>(includeInactive);
  }

  // ---- the frame ----
  // Runs one frame of the given real length (seconds, before the cap).
  void Frame(double realSeconds);
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  bool paused() const { return lifecycle_->paused(); }
  // Application pause or resume (window minimised, phone call): OnPause on behaviours.
  void SetApplicationPaused(bool paused) { lifecycle_->SetApplicationPaused(paused); }
  Scheduler& scheduler() { return *scheduler_; }

  // ---- state ----
  RandomState& random() { return random_; }
  // The stored settings (a service of engine/storage; include its header to use it).
  template <class Store = SettingsStore>
  Store& settings() {
    return GetSystem<Store>();
  }
  ProjectSettings& project();
  void SetAssetsDir(std::filesystem::path dir);
  const std::filesystem::path& assetsDir() const { return assetsDir_; }
  // The drawing surface; written by the app shell or an offscreen target.
  Viewport& viewport() { return viewport_; }
  const Viewport& viewport() const { return viewport_; }
  // No window, no audio output, no browser. Set by the app shell from --headless; any
  // other runtime (tests, tools) is headless.
  bool headless() const { return headless_; }
  void SetHeadless(bool headless) { headless_ = headless; }

  // ---- services ----
  // Makes every service the linked modules declare (RICO_SERVICE), in a fixed order.
  // The app shell calls it once before the first frame; so do test runtimes.
  void StartServices();
  // Adds one service now (explicitly: tools and tests that skip StartServices, or a
  // service no module declares). Returns the one already there, if any.
  template <class T>
  T& AddSystem() {
    if (T* found = FindSystem<T>()) return *found;
    auto sys = MakeService<T>(*this);
    T& ref = static_cast<T&>(*sys);
    AddSystem(std::type_index(typeid(T)), std::move(sys));
    return ref;
  }
  // A started service. One missing is added as by AddSystem, silently: a runtime that
  // skipped StartServices still works.
  template <class T>
  T& GetSystem() {
    auto it = systems_.find(std::type_index(typeid(T)));
    if (it != systems_.end()) return static_cast<T&>(*it->second);
    return AddSystem<T>();
  }
  template <class T>
  T* FindSystem() const {
    auto it = systems_.find(std::type_index(typeid(T)));
    return it == systems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  const std::vector<System*>& systems() const { return systemOrder_; }

  // ---- scenes ----
  void LoadScene(std::string_view nameOrPath) { scenes_->LoadScene(nameOrPath); }
  void LoadScene(int buildIndex) { scenes_->LoadScene(buildIndex); }
  std::optional<std::string> LoadSceneNow(std::string_view nameOrPath) { return scenes_->LoadSceneNow(nameOrPath); }
  const SceneInfo& activeScene() const { return scenes_->activeScene(); }
  bool sceneLoadPending() const { return scenes_->loadPending(); }

  // ---- internals used by Object, Component and the loaders ----
  Object* NewObject(std::string name, Transform* parent, bool staged);
  void Activate(const std::vector<Object*>& staged) { lifecycle_->Activate(staged); }
  void Register(Component* c) { objects_->Register(c); }
  void OnComponentAttached(Component* c, bool runCreation) { lifecycle_->OnComponentAttached(c, runCreation); }
  void ActivationChanged(Object& o, bool wasActive) { lifecycle_->ActivationChanged(o, wasActive); }
  void ComponentEnabledChanged(Component& c) { lifecycle_->ComponentEnabledChanged(c); }
  void NotifyLayerChanged(Object& o) { lifecycle_->NotifyLayerChanged(o); }
  bool InFrame() const { return lifecycle_->InFrame(); }

 private:
  void AddSystem(std::type_index key, std::unique_ptr<System> sys);

  TimeState time_;
  RandomState random_;
  std::unique_ptr<ProjectSettings> project_;
  std::filesystem::path assetsDir_;
  Viewport viewport_;
  std::unique_ptr<Scheduler> scheduler_;
  std::unordered_map<std::type_index, std::unique_ptr<System>> systems_;
  std::vector<System*> systemOrder_;
  std::unique_ptr<ObjectRegistry> objects_;
  std::unique_ptr<Lifecycle> lifecycle_;
  std::unique_ptr<SceneControl> scenes_;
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
