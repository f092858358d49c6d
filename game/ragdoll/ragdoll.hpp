#pragma once
// A figure of the level. So far only what the level state needs: whether it is alive,
// and that its death lowers the count of enemies alive. Its body parts, pose, weapon
// and effects come with the ragdoll enemies.

#include "engine/core/reflect.hpp"

namespace game {

class Ragdoll : public engine::Behaviour {
  RICO_COMPONENT(Ragdoll, engine::Behaviour)
 public:
  bool isAlive = true;

  bool IsAlive() const { return isAlive; }
  // Writing false runs the death (again on every write: callers check IsAlive first).
  void SetIsAlive(bool alive);

  void OnCreate() override { isAlive = true; }

  static void Describe(engine::TypeBuilder<Ragdoll>& t) { t.Field("isAlive", &Ragdoll::isAlive); }

 private:
  void OnDead();
};

}  // namespace game
