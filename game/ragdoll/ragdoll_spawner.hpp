#pragma once
// Hangs a figure by both hands from a body: spawned by itself at the level's start
// (autoSpawn) or by a scene event (SpawnRagdoll), and let go by another (DeleteRagdoll),
// after which it still hangs by its grips until they are shot off. It also keeps the
// clinging flags of hanging bystanders up to date.

#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/core/template.hpp"
#include "engine/physics/physics_body.hpp"

namespace game {

class Ragdoll;

class RagdollSpawner : public engine::Behaviour {
  RICO_COMPONENT(RagdollSpawner, engine::Behaviour)
 public:
  engine::Template ragdollTemplate;  // a template whose root carries a Ragdoll
  bool autoSpawn = false;
  engine::Ref<engine::PhysicsBody> anchorBody;  // what the hands hold on to
  engine::Ref<engine::Object> spawnPos;         // the first child; the spawner without one
  bool hasStick = false;
  engine::Ref<engine::Object> ragdoll;  // the figure spawned last
  std::vector<engine::Ref<Ragdoll>> stickmen;

  void SpawnRagdoll();
  void DeleteRagdoll();

  void OnStart() override;

  static void Describe(engine::TypeBuilder<RagdollSpawner>& t);

 private:
  void ForbidClinging();
  void CollectStickmen();
  void SetBystandersCling(bool can);
};

}  // namespace game
