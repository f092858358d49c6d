/*
 * Drives a bullet through its physics callbacks. OnStart launches it and books its removal, the
 * contact callbacks choose a reaction by the other object's tag, and OnContactEnd restores full
 * speed. Once water sets the stopping flag, OnContactEnd no longer acts and OnStep slows the body
 * instead.
 */
#include "game/player/bullet.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/sound/sound_manager.hpp"

namespace game {

RICO_REGISTER(Bullet)

namespace {
// Explosives and crates are reached by their operation names, so the bullet needs no
// more of them than that they declare "Explode" and "DestroyObject".
void CallOn(engine::Object& o, std::string_view type, std::string_view op) {
  // An object without that component is passed over silently.
  if (engine::Component* c = o.GetComponentByTypeName(type)) c->CallOperation(op);
}

}  // namespace

void Bullet::OnStart() {
  coll = gameObject().GetComponent<engine::Shape>();
  rb = gameObject().GetComponent<engine::PhysicsBody>();
  if (!rb) engine::LogError(gameObject().Path() + ": Bullet has no PhysicsBody; it cannot fly");
  const engine::Vec3 up = transform().up();
  // With speed 0.5 the launch velocity is 30 units per second.
  const engine::Vec2 v = engine::Vec2{up.x, up.y} * FullSpeed();
  if (rb) rb->SetVelocity(v);
  lastVelocity = v;
  engine::Destroy(&gameObject(), delayToDestroy);
  lastPos_ = rb ? rb->position() : transform().position().xy();
}

void Bullet::OnStep() {
  // The factor compounds: at 0.99, about 37% of the velocity is left after 100 steps.
  if (stopping && rb) rb->SetVelocity(rb->velocity() * deceleratingCoef);
}

void Bullet::OnContactBegin(const engine::Contact& contact) {
  // Comes before the early returns, so border and enemy contacts update it too.
  if (rb) lastPos_ = rb->position();
  engine::Object* other = contact.otherObject.get();
  if (!other) return;
  if (other->CompareTag("Border")) {
    engine::Destroy(&gameObject());
    return;
  }
  if (other->CompareTag("Obstacle") || other->CompareTag("Ice") || other->CompareTag("Box") ||
      other->CompareTag("TNT") || other->CompareTag("Ground"))
    SoundManager::Instance()->PlayRicochet();
  if (other->CompareTag("Obstacle")) {
    // A hit obstacle moves and turns freely from now on.
    engine::PhysicsBody* body = contact.otherBody.get();
    // A kinematic body keeps its constraints.
    if (body && !body->isKinematic()) body->SetConstraints(engine::Constraints::None);
  }
  if (other->CompareTag("TNT") || other->CompareTag("Rocket")) {
    CallOn(*other, "Explosive", "Explode");
    return;
  }
  if (other->CompareTag("Box")) CallOn(*other, "DestructableObject", "DestroyObject");
}

void Bullet::OnContactEnd(const engine::Contact& contact) {
  // Restoring full speed in water would undo the slowing done by OnStep.
  if (stopping || !rb) return;
  engine::Object* other = contact.otherObject.get();
  if (other && other->CompareTag("Enemy")) {
    rb->SetVelocity(lastVelocity);
  } else {
    lastPos_ = rb->position();
    // Stored before the rescale below. If a bounce leaves 24 units per second at speed 0.5, 24 is
    // kept while the bullet goes on at 30; a later enemy contact puts 24 back, and the rescale
    // makes it 30 again.
    lastVelocity = rb->velocity();
  }
  // Every contact, bounce or pass-through, ends at full speed.
  rb->SetVelocity(rb->velocity().Normalized() * FullSpeed());
}

void Bullet::OnTriggerBegin(engine::Shape& other) {
  engine::Object& area = other.gameObject();
  if (area.CompareTag("Water")) {
    if (rb) rb->SetSharedMaterial(nonBouncingMaterial);
    if (coll) coll->SetMaterial(nonBouncingMaterial);
    stopping = true;
  } else if (area.CompareTag("Barrier")) {
    if (destructionParticles)
      engine::Instantiate(destructionParticles, transform().position(), engine::TemplateRotation(destructionParticles));
    engine::Destroy(&gameObject());
  }
}

}  // namespace game
