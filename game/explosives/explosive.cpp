/*
 * Sets off explosives on contact and spreads the blast to what lies around them. OnContactBegin
 * decides whether a touch is enough, and Explode pushes bodies, hurts enemy parts, breaks crates
 * and collects other explosives in explosivesInRange. A delayed call then sets those off, and the
 * exploded flag keeps one reached by several blasts from being set off again by the chain.
 */
#include "game/explosives/explosive.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scheduler.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/explosives/destructable_object.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/base/hits.hpp"

namespace game {

RICO_REGISTER(Explosive)

void Explosive::OnCreate() {
  rbody = gameObject().GetComponent<engine::PhysicsBody>();
  if (!rbody)
    engine::LogWarning(gameObject().Path() +
                       ": Explosive has no PhysicsBody; its blast centres on the object");
  explosivesInRange.clear();
}

void Explosive::OnContactBegin(const engine::Contact& contact) {
  // Squared speed: with minHitForce at 100, an impact at speed 10 is not enough and one at 11
  // gives 121 and is.
  hitForce = contact.relativeVelocity.SqrMagnitude();
  // Any contact frees the body to move and turn, even one too soft to set it off.
  if (engine::PhysicsBody* b = rbody.get()) b->SetConstraints(engine::Constraints::None);
  engine::Object* other = contact.otherObject.get();
  const bool hard = other && hitForce > minHitForce &&
                    (other->CompareTag("Obstacle") || other->CompareTag("Ground") ||
                     other->CompareTag("Enemy"));
  if (hard || (other && (other->CompareTag("Border") || other->CompareTag("Rocket"))) ||
      gameObject().CompareTag("Rocket"))
    Explode();
}

engine::Vec2 Explosive::Centre() {
  if (const engine::PhysicsBody* b = rbody.get()) return b->position();
  return transform().position().xy();
}

void Explosive::AddExplosionForce(engine::PhysicsBody& body, float force, engine::Vec2 c) {
  engine::Vec2 d = body.position() - c;
  d = d.SqrMagnitude() > 0 ? d.Normalized() : engine::Vec2{0, 0};
  // The floors come after normalizing, so even a body below the blast is thrown up. With force
  // 2000, one straight below becomes (0.5, 0.5) and gets (100, 100); one straight to the right
  // becomes (1, 0.5) and gets (200, 100).
  if (d.y < 0.5f) d.y = 0.5f;
  if (std::abs(d.x) < 0.5f) d.x = d.x < 0 ? -0.5f : 0.5f;
  body.AddForce(d * force * 0.1f);
  body.AddTorque(d.x * 0.1f);
}

void Explosive::Explode() {
  // Set before the blast spreads, so that a chain which lists this explosive skips it.
  exploded_ = true;
  const engine::Vec3 at = transform().position();
  if (explosionTemplate)
    engine::Instantiate(explosionTemplate, at + engine::Vec3{0, 0, -0.5f},
                        engine::TemplateRotation(explosionTemplate));
  SoundManager::Instance()->PlayExplosion();

  const engine::Vec2 c = Centre();
  const float r2 = explosionRadius * explosionRadius;
  for (engine::PhysicsBody* b : engine::Physics::AllBodies()) {
    const engine::Vec2 p = b->position();
    // Range is measured to the body's position, not to the edge of its shape.
    if ((p - c).SqrMagnitude() > r2) continue;
    engine::Object& o = b->gameObject();
    AddExplosionForce(*b, explosionPower, c);
    // Blasts kill only enemy parts; the part knows its figure.
    if (o.CompareTag("Enemy"))
      if (auto* target = o.GetComponent<BlastTarget>()) target->OnBlast();
    if (auto* crate = o.GetComponent<DestructableObject>()) crate->DestroyObject();
    if (auto* other = o.GetComponent<Explosive>(); other && other != this)
      explosivesInRange.emplace_back(other);
  }

  // The chain outlives this object: it keeps its own copy of the list.
  engine::DelayedCall(0.1f, [chain = explosivesInRange] {
    // An explosive may be gone or already set off by another blast when the delay ends, so both
    // are checked now.
    for (const engine::Ref<Explosive>& e : chain)
      if (Explosive* x = e.get(); x && !x->Exploded()) x->Explode();
  });
  engine::Destroy(&gameObject());
}

}  // namespace game
