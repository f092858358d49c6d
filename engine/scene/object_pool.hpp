#pragma once
// Hands out copies of a template at a position and rotation. Returned objects are kept
// inactive and handed out again before a new copy is made; objects that were never
// returned are simply copies. A scene load empties the pool with its objects.

#include <map>
#include <string>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/template.hpp"

namespace engine {

class ObjectPool : public System {
 public:
  // A copy (reused or new) at the world position and rotation, active. Null when the
  // template cannot be copied.
  static Object* Spawn(const Template& t, Vec3 position, Quat rotation, Transform* parent = nullptr);
  // Takes an object back: it is deactivated and handed out by the next Spawn of its
  // template. Objects the pool did not make are destroyed instead.
  static void Despawn(Object* o);
  static size_t IdleCount(const Template& t);

  void SceneUnloading() override { idle_.clear(); spawned_.clear(); }

 private:
  std::map<const void*, std::vector<Ref<Object>>> idle_;  // by template description
  std::map<const Object*, const void*> spawned_;
};

}  // namespace engine
