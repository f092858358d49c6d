#pragma once
// Joint: the base of HingeJoint and FixedJoint. A joint sits on an object with a
// PhysicsBody and ties that body to `connectedBody`, or to a fixed point of the world
// when there is none.
//
// `anchor` is in the own object's coordinates. `connectedAnchor` is in the connected
// object's coordinates (world coordinates without a connected body); with
// `autoConfigureConnectedAnchor` it is worked out so both anchors start at one point.
//
// The component's enabled flag switches the joint on and off. A joint whose connected
// body is removed lets go; SetConnectedBody(nullptr) ties it to the world instead.

#include <optional>

#include "engine/core/component.hpp"
#include "engine/core/reflect.hpp"
#include "engine/physics/physics_types.hpp"

class b2Body;
class b2Joint;

namespace engine {

class PhysicsBody;
class PhysicsWorld;

class Joint : public Component {
  RICO_COMPONENT(Joint, Component)
 public:
  Joint();
  ~Joint() override;

  PhysicsBody* connectedBody() const { return connected_.get(); }
  void SetConnectedBody(PhysicsBody* body);
  Vec2 anchor() const { return anchor_; }
  void SetAnchor(Vec2 a);
  Vec2 connectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(Vec2 a);
  bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
  void SetAutoConfigureConnectedAnchor(bool on);
  // Whether the two joined bodies still collide with each other.
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool on);

  PhysicsBody* attachedBody() const;
  // Whether the joint is holding right now.
  bool isActive() const { return joint_ != nullptr; }
  // Force the joint applied during the last step (world units).
  Vec2 reactionForce() const;

  static void Describe(TypeBuilder<Joint>& t);

  // ---- used by the physics layer ----
  void Rebuild();
  void JointGone();  // Box2D destroyed it with one of its bodies
  bool Involves(const PhysicsBody* b) const;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  // Makes the Box2D joint between a (connected body or ground) and b (own body), with
  // the world anchor point of each side.
  virtual b2Joint* CreateJoint(b2Body* a, b2Body* b, Vec2 worldAnchorA, Vec2 worldAnchorB) = 0;
  // Relative angle (radians) of the own body to the other side when first joined.
  float ReferenceAngle(b2Body* a, b2Body* b);
  b2Joint* joint_ = nullptr;
  PhysicsWorld& world() const;

 private:
  friend class PhysicsWorld;
  void Destroy();
  std::optional<float> referenceAngle_;
  Ref<PhysicsBody> connected_;
  bool connectedSet_ = false;  // a body was given (and may since have gone)
  bool wanted_ = false;
  bool warned_ = false;
  Vec2 anchor_{};
  Vec2 connectedAnchor_{};
  bool autoConfigure_ = true;
  bool enableCollision_ = false;
  bool listed_ = false;
};

}  // namespace engine
