#include "game/scenery/dont_go_through_things.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_world.hpp"

namespace game {

RICO_REGISTER(DontGoThroughThings)

namespace {

// A step moves a body by its speed times the step, plus at most Box2D's position
// correction (0.2 units): anything much farther was a move by code.
bool Teleported(engine::Vec2 moved, engine::Vec2 velocity, float step) {
  return moved.Magnitude() > velocity.Magnitude() * step * 2 + 0.5f;
}

}  // namespace

void DontGoThroughThings::OnStart() {
  if (!myBody) myBody = gameObject().GetComponent<engine::PhysicsBody>();
  if (!myCollider) myCollider = gameObject().GetComponent<engine::Shape>();
  if (!myBody || !myCollider) {
    engine::LogWarning(gameObject().Path() + ": DontGoThroughThings needs a PhysicsBody and a shape; it guards nothing");
    warned_ = true;
    return;
  }
  previousPosition = myBody->position();
  // The plane's extents: a flat shape's depth is zero and would leave no extent at all.
  const engine::Vec3 e = myCollider->bounds().extents;
  minimumExtent = std::min(e.x, e.y);
  partialExtent = minimumExtent * (1.0f - skinWidth);
  sqrMinimumExtent = minimumExtent * minimumExtent;
}

void DontGoThroughThings::ResetPath() {
  if (engine::PhysicsBody* b = myBody.get()) previousPosition = b->position();
}

void DontGoThroughThings::OnStep() {
  engine::PhysicsBody* body = myBody.get();
  engine::Shape* own = myCollider.get();
  if (!body || !own || !body->inWorld()) return;
  const engine::Vec2 moved = body->position() - previousPosition;
  const float sqr = moved.SqrMagnitude();
  if (sqr > sqrMinimumExtent && std::isfinite(sqr) &&
      !Teleported(moved, body->velocity(), engine::Time::fixedDeltaTime())) {
    engine::PhysicsWorld& world = engine::Physics::world();
    const float length = std::sqrt(sqr);
    const engine::RayPath path = world.RaycastPath(previousPosition, moved, length, layerMask, body);
    if (path.solid) body->SetPosition(path.solid->point - moved / length * partialExtent);
    // After the correction: a trigger the body now stands in is the physics' own to report.
    for (const engine::RaycastHit& t : path.triggers) {
      engine::Shape* trigger = t.shape.get();
      if (!trigger || world.Overlaps(*trigger, *body)) continue;
      world.DeliverTriggerBegin(*trigger, *own);
      if (!myBody || !myCollider) return;  // a handler removed the guarded body
    }
  }
  if (engine::PhysicsBody* b = myBody.get()) previousPosition = b->position();
}

}  // namespace game
