/*
 * Steers a missile along its flight and bursts it on contact. OnStep turns the body while it
 * moves, OnContactBegin filters the touches that do not count, and Explode shows the effect,
 * pushes the bodies in range through AddExplosionForce and destroys the missile.
 */
#include "game/explosives/missile.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/base/level_state.hpp"

namespace game {

RICO_REGISTER(Missile)

void Missile::OnStart() {
  body = gameObject().GetComponent<engine::PhysicsBody>();
  if (!body)
    engine::LogWarning(gameObject().Path() + ": Missile has no PhysicsBody; it cannot turn with its flight");
}

void Missile::OnStep() {
  engine::PhysicsBody* b = body.get();
  if (!b || b->isKinematic()) return;
  const engine::Vec2 v = b->velocity();
  // At speed 2 or less the missile keeps its last turn, since a near-zero velocity gives no steady
  // direction.
  if (v.Magnitude() <= 2) return;
  // Both signs are flipped because the nose is local -x: falling at (0, -10) gives 90 degrees,
  // which turns -x to point down.
  b->MoveRotation(std::atan2(-v.y, -v.x) * 57.29578f);
}

void Missile::OnContactBegin(const engine::Contact& contact) {
  if (exploded_) return;  // two contacts in one step make one blast
  // Without a level state the missile still bursts.
  if (LevelState* lm = LevelState::Instance(); lm && (lm->GameOver() || lm->Completed())) return;
  if (engine::Object* other = contact.otherObject.get(); other && other->CompareTag("Conveyor")) return;
  Explode(transform().position(), explosionRadius);
}

void Missile::Explode(engine::Vec3 center, float radius) {
  exploded_ = true;
  if (explosionTemplate) {
    if (engine::Object* fx = engine::Instantiate(explosionTemplate, center + engine::Vec3{0, 0, -0.5f},
                                                 engine::TemplateRotation(explosionTemplate)))
      engine::Destroy(fx, 3);
  } else {
    engine::LogWarning(gameObject().Path() + ": Missile has no explosionTemplate; it bursts unseen");
  }
  if (radius > 0) {
    // Touched before its first frame, it has not taken its body yet.
    const engine::PhysicsBody* own = body ? body.get() : gameObject().GetComponent<engine::PhysicsBody>();
    for (engine::PhysicsBody* b : engine::Physics::AllBodies()) {
      // The missile's own body and bodies of inactive objects are left out of the push.
      if (b == own || !b->gameObject().activeInHierarchy()) continue;
      const engine::Vec2 d = b->gameObject().transform().position().xy() - center.xy();
      if (d.Magnitude() > radius) continue;
      // Multiplying by mass cancels the body's inertia, so light and heavy bodies at the same
      // distance speed up alike.
      AddExplosionForce(*b, explosionPower * b->mass(), center, radius);
    }
  }
  engine::Destroy(&gameObject());
}

void Missile::AddExplosionForce(engine::PhysicsBody& body, float expForce, engine::Vec3 expPosition,
                                float expRadius) {
  if (!(expRadius > 0)) return;
  const engine::Vec3 o = body.gameObject().transform().position() - expPosition;
  // Depth counts here, unlike in the range test in Explode, so a body set off in z is pushed less.
  const float dist = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
  if (!(dist > 0) || !std::isfinite(dist)) return;  // no direction to push in
  float falloff = 1 - dist / expRadius;
  if (falloff <= 0) return;
  // Dividing by dist makes the offset a unit direction. At offset (3, 0, 0) with radius 5 and
  // force 1000, falloff is 0.4 and the push is 400 along x.
  const float k = expForce * falloff / dist;
  if (!std::isfinite(k)) return;
  body.AddForce({o.x * k, o.y * k});
}

}  // namespace game
