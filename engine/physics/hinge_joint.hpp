#pragma once
// HingeJoint: lets the body turn about the anchor point relative to the other side.
//
// The joint angle is the own body's turn relative to the connected body (or the world),
// counter-clockwise positive, in degrees, and 0 in the pose the two sides had when the
// joint first took hold. With `useLimits` the angle stays within [limits.min,
// limits.max]; limits and their switch may change at any time.

#include "engine/physics/joint.hpp"

namespace engine {

struct JointAngleLimits {
  float min = 0;  // degrees
  float max = 0;
  static void Describe(RecordBuilder<JointAngleLimits>& b) {
    b.Field("min", &JointAngleLimits::min).Field("max", &JointAngleLimits::max);
  }
};

struct JointMotor {
  float motorSpeed = 0;  // degrees per second
  float maxMotorTorque = 10000;
  static void Describe(RecordBuilder<JointMotor>& b) {
    b.Field("motorSpeed", &JointMotor::motorSpeed)
        .Field("maxMotorTorque", &JointMotor::maxMotorTorque);
  }
};

class HingeJoint : public Joint {
  RICO_COMPONENT(HingeJoint, Joint)
 public:
  bool useLimits() const { return useLimits_; }
  void SetUseLimits(bool on);
  JointAngleLimits limits() const { return limits_; }
  // A minimum above the maximum is swapped (with a warning).
  void SetLimits(JointAngleLimits limits);
  bool useMotor() const { return useMotor_; }
  void SetUseMotor(bool on);
  JointMotor motor() const { return motor_; }
  void SetMotor(JointMotor motor);

  float jointAngle() const;  // degrees
  float jointSpeed() const;  // degrees per second

  static void Describe(TypeBuilder<HingeJoint>& t) {
    t.Property("useLimits", &HingeJoint::useLimits, &HingeJoint::SetUseLimits)
        .Property("limits", &HingeJoint::limits, &HingeJoint::SetLimits)
        .Property("useMotor", &HingeJoint::useMotor, &HingeJoint::SetUseMotor)
        .Property("motor", &HingeJoint::motor, &HingeJoint::SetMotor);
  }

 protected:
  b2Joint* CreateJoint(b2Body* a, b2Body* b, Vec2 worldAnchorA, Vec2 worldAnchorB) override;

 private:
  void Apply();
  bool useLimits_ = false;
  JointAngleLimits limits_;
  bool useMotor_ = false;
  JointMotor motor_;
};

}  // namespace engine
