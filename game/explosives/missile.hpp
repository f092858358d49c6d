#pragma once
// A missile: flies nose first (its local -x along its flight) and bursts at its first
// contact with anything but a conveyor belt, pushing every body near it away from the
// burst with a force that fades linearly to nothing at the edge and grows with the
// body's mass, so every body there gains the same speed. It kills nobody itself: the
// bodies it throws do the damage. Once the level is won or lost it no longer bursts.

#include "engine/core/math.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/template.hpp"
#include "engine/physics/physics_body.hpp"

namespace game {

class Missile : public engine::Behaviour {
  RICO_COMPONENT(Missile, engine::Behaviour)
 public:
  float explosionPower = 1000;  // force per unit of mass at the centre
  float explosionRadius = 5;    // distance in the plane <= radius is reached
  engine::Template explosionTemplate;
  engine::Ref<engine::PhysicsBody> body;

  bool Exploded() const { return exploded_; }

  void OnStart() override;
  void OnStep() override;
  void OnContactBegin(const engine::Contact& contact) override;

  // The push of one body by a blast at expPosition: expForce at the centre, falling
  // linearly to 0 at expRadius. A body at the centre, or a blast without a radius,
  // gets nothing.
  static void AddExplosionForce(engine::PhysicsBody& body, float expForce, engine::Vec3 expPosition,
                                float expRadius);

  static void Describe(engine::TypeBuilder<Missile>& t) {
    t.Field("explosionPower", &Missile::explosionPower)
        .Field("explosionRadius", &Missile::explosionRadius)
        .Field("explosionTemplate", &Missile::explosionTemplate)
        .Field("body", &Missile::body)
        .Field("Exploded", &Missile::exploded_);
  }

 private:
  void Explode(engine::Vec3 center, float radius);
  bool exploded_ = false;
};

}  // namespace game
