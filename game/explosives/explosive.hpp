#pragma once
// TNT charges and rockets. Set off, an explosive shows its blast, plays the explosion
// sound, pushes every body within its radius up and away, kills every enemy part in
// range (a figure dies once, each part gets its own impact effect), breaks crates, and
// 0.1 s later sets off the other explosives it found: chains go off one link per 0.1 s.
//
// A contact sets it off when it is hard enough (squared relative speed above
// minHitForce) with an obstacle, the ground or an enemy; any touch of a border or a
// rocket does, and an explosive tagged "Rocket" goes off at any contact at all.

#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/core/template.hpp"
#include "engine/physics/physics_body.hpp"

namespace game {

class Explosive : public engine::Behaviour {
  RICO_COMPONENT(Explosive, engine::Behaviour)
 public:
  float explosionPower = 2000;
  float explosionRadius = 5;  // distance <= radius counts
  float minHitForce = 100;    // squared relative speed, strictly above
  engine::Template explosionTemplate;
  engine::Ref<engine::PhysicsBody> rbody;
  float hitForce = 0;  // squared relative speed of the latest contact
  std::vector<engine::Ref<Explosive>> explosivesInRange;

  bool Exploded() const { return exploded_; }

  // The whole blast on every call: callers that must not repeat it read Exploded first.
  void Explode();

  void OnCreate() override;
  void OnContactBegin(const engine::Contact& contact) override;

  // The push of a blast from centre c: up and sideways by at least half the force each,
  // whatever the distance.
  static void AddExplosionForce(engine::PhysicsBody& body, float force, engine::Vec2 c);

  static void Describe(engine::TypeBuilder<Explosive>& t) {
    t.Field("explosionPower", &Explosive::explosionPower)
        .Field("explosionRadius", &Explosive::explosionRadius)
        .Field("minHitForce", &Explosive::minHitForce)
        .Field("explosionTemplate", &Explosive::explosionTemplate)
        .Field("rbody", &Explosive::rbody)
        .Field("hitForce", &Explosive::hitForce)
        .Field("Exploded", &Explosive::exploded_)
        .Op("Explode", &Explosive::Explode);
  }

 private:
  engine::Vec2 Centre();
  bool exploded_ = false;
};

}  // namespace game
