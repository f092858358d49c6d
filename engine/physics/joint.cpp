/*
 * Manages the life of a Box2D joint between this object's body and a connected body or the ground.
 * Enabling registers with the world and calls Rebuild, which destroys the old joint, checks both
 * bodies, works out world anchors and leaves the joint type to CreateJoint. Most setters store a
 * value and rebuild while the joint is wanted.
 */
#include "engine/physics/joint.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/physics/detail/box2d_bridge.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

Joint::Joint() = default;

Joint::~Joint() {
  if (joint_ && Runtime::HasCurrent() && Runtime::Current().FindSystem<PhysicsWorld>()) Destroy();
}

void Joint::Describe(TypeBuilder<Joint>& t) {
  // A plain field: references are filled in after the whole file is read.
  t.Field("connectedBody", &Joint::connected_)
      .Property("anchor", &Joint::anchor, &Joint::SetAnchor)
      .Property("connectedAnchor", &Joint::connectedAnchor, &Joint::SetConnectedAnchor)
      .Property("autoConfigureConnectedAnchor", &Joint::autoConfigureConnectedAnchor,
                &Joint::SetAutoConfigureConnectedAnchor)
      .Property("enableCollision", &Joint::enableCollision, &Joint::SetEnableCollision);
}

PhysicsWorld& Joint::world() const {
  return Runtime::Current().GetSystem<PhysicsWorld>();
}

PhysicsBody* Joint::attachedBody() const {
  return gameObject().GetComponent<PhysicsBody>();
}

bool Joint::Involves(const PhysicsBody* b) const {
  return attachedBody() == b || connected_.get() == b;
}

void Joint::SetConnectedBody(PhysicsBody* body) {
  // connectedSet_ tells "never had a body", which holds to the ground, from "had one that is
  // gone", which lets go. A new partner also needs a new reference angle.
  connected_ = body;
  connectedSet_ = body != nullptr;
  referenceAngle_.reset();
  if (wanted_) Rebuild();
}

void Joint::SetAnchor(Vec2 a) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y)) {
    LogWarning(TypeName() + ": anchor must be finite");
    return;
  }
  anchor_ = a;
  if (wanted_) Rebuild();
}

void Joint::SetConnectedAnchor(Vec2 a) {
  if (!std::isfinite(a.x) || !std::isfinite(a.y)) {
    LogWarning(TypeName() + ": connectedAnchor must be finite");
    return;
  }
  connectedAnchor_ = a;
  // With auto-configure on, Rebuild would overwrite this value, so there is nothing to rebuild
  // for.
  if (wanted_ && !autoConfigure_) Rebuild();
}

void Joint::SetAutoConfigureConnectedAnchor(bool on) {
  autoConfigure_ = on;
}

void Joint::SetEnableCollision(bool on) {
  if (on == enableCollision_) return;
  enableCollision_ = on;
  if (wanted_) Rebuild();
}

void Joint::OnEnable() {
  // Must come before Rebuild, which creates nothing while wanted_ is false.
  wanted_ = true;
  world().AddJoint(*this);
  Rebuild();
}

void Joint::OnDisable() {
  wanted_ = false;
  if (Runtime::HasCurrent() && Runtime::Current().FindSystem<PhysicsWorld>()) {
    Destroy();
    world().RemoveJoint(*this);
  }
}

void Joint::Destroy() {
  if (!joint_) return;
  PhysicsWorld& w = world();
  if (w.locked()) {
    LogError(gameObject().Path() + ": a joint cannot change during the physics step");
    return;
  }
  w.b2world().DestroyJoint(joint_);
  joint_ = nullptr;
}

void Joint::JointGone() {
  // Forgets the pointer without DestroyJoint, so a joint Box2D has already destroyed is not
  // destroyed twice.
  joint_ = nullptr;
}

float Joint::ReferenceAngle(b2Body* a, b2Body* b) {
  // Kept across rebuilds so the zero pose does not drift: with a at 0.2 and b at 0.5 it is 0.3,
  // and a rebuild with b at 0.9 still reads a joint angle of 0.4.
  if (!referenceAngle_) referenceAngle_ = b->GetAngle() - a->GetAngle();
  return *referenceAngle_;
}

void Joint::Rebuild() {
  Destroy();
  // joint_ is still set if Destroy was refused during a step; a second joint would lose track of
  // the first.
  if (!wanted_ || joint_) return;
  PhysicsBody* own = attachedBody();
  if (!own) {
    if (!warned_) {
      warned_ = true;
      LogWarning(gameObject().Path() + ": " + TypeName() +
                 " needs a PhysicsBody on the same object; it holds nothing");
    }
    return;
  }
  // Describe fills connected_ directly, bypassing SetConnectedBody, so the flag is caught up here.
  if (connected_) connectedSet_ = true;
  PhysicsBody* other = connected_.get();
  if (connectedSet_ && !other) return;  // the connected body was removed: let go
  if (!own->inWorld() || (other && !other->inWorld())) return;  // waits for the body
  if (other == own) {
    if (!warned_) {
      warned_ = true;
      LogWarning(gameObject().Path() + ": " + TypeName() +
                 " is connected to its own body; it holds nothing");
    }
    return;
  }
  // CreateJoint uses the bodies' current poses for local anchors and the reference angle, so both
  // are synced first.
  own->SyncSelf();
  if (other) other->SyncSelf();
  b2Body* a = other ? other->b2body() : world().groundBody();
  b2Body* b = own->b2body();
  Vec2 worldB = transform().TransformPoint(Vec3(anchor_)).xy();
  Vec2 worldA;
  if (autoConfigure_) {
    worldA = worldB;
    connectedAnchor_ = other ? other->transform().InverseTransformPoint(Vec3(worldB)).xy() : worldB;
  } else {
    worldA =
        other ? other->transform().TransformPoint(Vec3(connectedAnchor_)).xy() : connectedAnchor_;
  }
  joint_ = CreateJoint(a, b, worldA, worldB);
  if (joint_) joint_->GetUserData().pointer = reinterpret_cast<uintptr_t>(this);
}

Vec2 Joint::reactionForce() const {
  if (!joint_) return {};
  // Box2D turns the step's impulse into a force with the inverse step: 0.02 s gives 50. A zero
  // step yields zero force.
  float dt = Runtime::Current().time().fixedDeltaTime;
  return FromB2(joint_->GetReactionForce(dt > 0 ? 1.0f / dt : 0));
}

}  // namespace engine
