/*
 * Pins two bodies at a point with a Box2D revolute joint, with an optional angle limit and motor.
 * Settings are kept in degrees and converted to radians on the way to Box2D. They get there by two
 * paths: CreateJoint for a new joint and Apply for a live one, so a new setting belongs in both.
 */
#include "engine/physics/hinge_joint.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/detail/box2d_bridge.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

RICO_REGISTER(HingeJoint)

void HingeJoint::SetUseLimits(bool on) {
  useLimits_ = on;
  Apply();
}

void HingeJoint::SetLimits(JointAngleLimits l) {
  if (!std::isfinite(l.min) || !std::isfinite(l.max)) {
    LogWarning(TypeName() + ": limits must be finite; kept the old ones");
    return;
  }
  if (l.min > l.max) {
    LogWarning(TypeName() + ": limits min " + std::to_string(l.min) + " is above max " +
               std::to_string(l.max) + "; swapped");
    // Box2D requires lower <= upper, so (30, -10) is stored as (-10, 30).
    std::swap(l.min, l.max);
  }
  limits_ = l;
  Apply();
}

void HingeJoint::SetUseMotor(bool on) {
  useMotor_ = on;
  Apply();
}

void HingeJoint::SetMotor(JointMotor m) {
  if (!std::isfinite(m.motorSpeed) || !std::isfinite(m.maxMotorTorque) || m.maxMotorTorque < 0) {
    LogWarning(TypeName() + ": motor needs a finite speed and a torque of 0 or more");
    return;
  }
  motor_ = m;
  Apply();
}

void HingeJoint::Apply() {
  auto* j = static_cast<b2RevoluteJoint*>(joint_);
  // Without a joint the values wait in the fields until CreateJoint reads them.
  if (!j) return;
  j->EnableLimit(useLimits_);
  j->SetLimits(limits_.min * kDeg2Rad, limits_.max * kDeg2Rad);
  j->EnableMotor(useMotor_);
  j->SetMotorSpeed(motor_.motorSpeed * kDeg2Rad);
  j->SetMaxMotorTorque(motor_.maxMotorTorque);
  // Sleeping bodies are not simulated, so both sides are woken for the new settings to act.
  j->GetBodyA()->SetAwake(true);
  j->GetBodyB()->SetAwake(true);
}

float HingeJoint::jointAngle() const {
  // The cast holds because CreateJoint makes nothing but revolute joints; with no joint the angle
  // reads 0.
  return joint_ ? static_cast<b2RevoluteJoint*>(joint_)->GetJointAngle() * kRad2Deg : 0;
}

float HingeJoint::jointSpeed() const {
  return joint_ ? static_cast<b2RevoluteJoint*>(joint_)->GetJointSpeed() * kRad2Deg : 0;
}

b2Joint* HingeJoint::CreateJoint(b2Body* a, b2Body* b, Vec2 wa, Vec2 wb) {
  b2RevoluteJointDef d;
  d.bodyA = a;
  d.bodyB = b;
  d.localAnchorA = a->GetLocalPoint(ToB2(wa));
  d.localAnchorB = b->GetLocalPoint(ToB2(wb));
  d.referenceAngle = ReferenceAngle(a, b);
  d.enableLimit = useLimits_;
  d.lowerAngle = limits_.min * kDeg2Rad;
  d.upperAngle = limits_.max * kDeg2Rad;
  d.enableMotor = useMotor_;
  d.motorSpeed = motor_.motorSpeed * kDeg2Rad;
  d.maxMotorTorque = motor_.maxMotorTorque;
  d.collideConnected = enableCollision();
  return world().b2world().CreateJoint(&d);
}

}  // namespace engine
