#pragma once
// A stone launched once with a fixed change of speed along its own right-hand direction:
// by itself as soon as the level is being played, or when the scene calls Activate.

#include "engine/core/reflect.hpp"
#include "engine/core/sequence.hpp"
#include "engine/physics/physics_body.hpp"

namespace game {

class Stone : public engine::Behaviour {
  RICO_COMPONENT(Stone, engine::Behaviour)
 public:
  float force = 20;        // change of speed at launch, units per second, whatever the mass
  bool selfActive = true;  // launches when the level becomes active
  engine::Ref<engine::PhysicsBody> body;
  bool activated = false;

  // Launches (again at every call).
  void Activate();

  void OnCreate() override;
  void OnStart() override;

  static void Describe(engine::TypeBuilder<Stone>& t) {
    t.Field("force", &Stone::force)
        .Field("selfActive", &Stone::selfActive)
        .Field("activated", &Stone::activated)
        .Op("Activate", &Stone::Activate);
  }

 private:
  engine::Sequence AutoStart();
  bool warned_ = false;
};

}  // namespace game
