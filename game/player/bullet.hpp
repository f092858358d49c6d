#pragma once
// The player's bullet. It flies at a constant speed along its own up axis and
// ricochets: the physics resolves each bounce, and when the bullet leaves a contact it
// is put back to full speed in its new direction. Enemy figures stop colliding with it
// after its first touch, and on leaving an enemy part it takes back the velocity it had
// before that touch, so it passes straight through. Explosives go off, crates break,
// water slows it to a stop for good, and borders and barriers remove it.

#include "game/base/hits.hpp"
#include "engine/core/reflect.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/shape.hpp"

namespace game {

class Bullet : public engine::Behaviour, public Projectile {
  RICO_COMPONENT(Bullet, engine::Behaviour)
 public:
  float speed = 0;           // units per 1/60 s: the bullet moves at speed x 60 units/s
  float delayToDestroy = 0;  // life time, game seconds
  float deceleratingCoef = 0.99f;  // per physics step while stopping in water
  engine::PhysicsMaterial nonBouncingMaterial;
  engine::Template destructionParticles;  // where a barrier stops it
  bool stopping = false;  // in water, slowing down
  engine::Ref<engine::PhysicsBody> rb;
  engine::Ref<engine::Shape> coll;
  engine::Vec2 lastVelocity;  // restored after passing an enemy

  // Where the bullet was at the start of its latest contact, and at the end of its latest
  // contact with anything but an enemy. Figures orient their blood by it.
  engine::Vec2 lastPos() const override { return lastPos_; }

  void OnStart() override;
  void OnStep() override;
  void OnContactBegin(const engine::Contact& contact) override;
  void OnContactEnd(const engine::Contact& contact) override;
  void OnTriggerBegin(engine::Shape& other) override;

  static void Describe(engine::TypeBuilder<Bullet>& t) {
    t.Field("speed", &Bullet::speed)
        .Field("delayToDestroy", &Bullet::delayToDestroy)
        .Field("deceleratingCoef", &Bullet::deceleratingCoef)
        .Field("nonBouncingMaterial", &Bullet::nonBouncingMaterial)
        .Field("destructionParticles", &Bullet::destructionParticles)
        .Field("stopping", &Bullet::stopping)
        .Field("lastPos", &Bullet::lastPos_)
        .Field("lastVelocity", &Bullet::lastVelocity);
  }

 private:
  float FullSpeed() const { return speed * 60; }
  engine::Vec2 lastPos_;
};

}  // namespace game
