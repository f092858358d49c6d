#pragma once
// FixedJoint: holds the body in its pose relative to the connected body (or the world).
// With `frequency` above 0 the hold is a spring of that frequency (Hz) and
// `dampingRatio`; 0 holds rigidly.

#include "engine/physics/joint.hpp"

namespace engine {

class FixedJoint : public Joint {
  RICO_COMPONENT(FixedJoint, Joint)
 public:
  float frequency() const { return frequency_; }
  void SetFrequency(float hz);
  float dampingRatio() const { return dampingRatio_; }
  void SetDampingRatio(float ratio);

  static void Describe(TypeBuilder<FixedJoint>& t) {
    t.Property("frequency", &FixedJoint::frequency, &FixedJoint::SetFrequency)
        .Property("dampingRatio", &FixedJoint::dampingRatio, &FixedJoint::SetDampingRatio);
  }

 protected:
  b2Joint* CreateJoint(b2Body* a, b2Body* b, Vec2 worldAnchorA, Vec2 worldAnchorB) override;

 private:
  float frequency_ = 0;
  float dampingRatio_ = 0;
};

}  // namespace engine
