#pragma once
// Engine services (physics world, drawing, input, audio, ...) hook into the frame
// through System. Each service module declares its services with RICO_SERVICE; the app
// shell and test runtimes call Runtime::StartServices before the first frame, which
// makes every declared service of the linked modules in one fixed order. A service
// reaches its runtime through runtime(), never through a process-wide current one.

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {

class Object;
class Runtime;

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
  // The project settings were read anew (another assets folder).
  virtual void ProjectChanged() {}
  // Adds this service's view of an object to the --dump output (body velocities...).
  virtual void Dump(const Object& o, nlohmann::json& out) const {}
  // Lower runs first within each phase.
  virtual int Order() const { return 0; }

  // The runtime that owns this service (set when it is added).
  Runtime& runtime() const { return *runtime_; }

 private:
  friend class Runtime;
  Runtime* runtime_ = nullptr;
};

// The services the linked modules declare, by name so that start-up order is fixed
// whatever order static initialisers ran in.
struct ServiceFactory {
  std::string name;
  std::type_index type;
  std::unique_ptr<System> (*make)(Runtime&);
};

class ServiceRegistry {
 public:
  static void Declare(ServiceFactory factory);
  // Sorted by name.
  static const std::vector<ServiceFactory>& All();
};

template <class T>
std::unique_ptr<System> MakeService(Runtime& rt) {
  if constexpr (std::is_constructible_v<T, Runtime&>) {
    return std::make_unique<T>(rt);
  } else {
    return std::make_unique<T>();
  }
}

struct ServiceDeclaration {
  ServiceDeclaration(const char* name, std::type_index type, std::unique_ptr<System> (*make)(Runtime&)) {
    ServiceRegistry::Declare({name, type, make});
  }
};

}  // namespace engine

// In the service's .cpp file: StartServices makes one for every runtime.
#define RICO_SERVICE(Type_)                                                            \
  static const ::engine::ServiceDeclaration rico_service_##Type_{#Type_, typeid(Type_), \
                                                                 &::engine::MakeService<Type_>};
