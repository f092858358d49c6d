/*
 * Holds two bodies together with a Box2D weld joint. The setters store the spring values, which
 * reach Box2D only through CreateJoint, so an active joint is rebuilt after each accepted change.
 */
#include "engine/physics/fixed_joint.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/physics/detail/box2d_bridge.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

RICO_REGISTER(FixedJoint)

void FixedJoint::SetFrequency(float hz) {
  if (!std::isfinite(hz) || hz < 0) {
    LogWarning(TypeName() + ": frequency must be 0 or more");
    return;
  }
  frequency_ = hz;
  if (isActive()) Rebuild();
}

void FixedJoint::SetDampingRatio(float ratio) {
  if (!std::isfinite(ratio) || ratio < 0) {
    LogWarning(TypeName() + ": dampingRatio must be 0 or more");
    return;
  }
  dampingRatio_ = ratio;
  if (isActive()) Rebuild();
}

b2Joint* FixedJoint::CreateJoint(b2Body* a, b2Body* b, Vec2 wa, Vec2 wb) {
  b2WeldJointDef d;
  d.bodyA = a;
  d.bodyB = b;
  d.localAnchorA = a->GetLocalPoint(ToB2(wa));
  d.localAnchorB = b->GetLocalPoint(ToB2(wb));
  d.referenceAngle = ReferenceAngle(a, b);
  // At frequency 0 the definition keeps its zero stiffness and damping, which Box2D treats as a
  // rigid weld; the damping ratio then has no effect.
  if (frequency_ > 0) b2AngularStiffness(d.stiffness, d.damping, frequency_, dampingRatio_, a, b);
  d.collideConnected = enableCollision();
  return world().b2world().CreateJoint(&d);
}

}  // namespace engine
