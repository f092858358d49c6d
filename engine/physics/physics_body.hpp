#pragma once
// PhysicsBody: makes its object a rigid body of the physics world. The shapes on the
// object and on children without a body of their own give it its outline.
//
// Placement: moving the object's transform by code moves the body (noticed before the
// next step); after each step the body writes its placement back to the object.
// The body's position is the object's world position; its rotation is the object's turn
// about z in degrees (a mirrored object keeps its mirroring while it turns).
//
// Forces and torques act during the next physics step only: a force F on mass m for a
// step of h seconds adds F * h / m to the velocity. Impulses change the velocity at once
// (by J / m). MovePosition / MoveRotation take effect at the next step.
//
// Mass: `mass` is used as given (default 1) unless `useAutoMass` is set, in which case
// the shapes' area times their density decides it.
//
// A disabled PhysicsBody (or one on an inactive object) is out of the world, and so are
// the shapes that belong to it; enabling it again starts it at rest.

#include <optional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/reflect.hpp"
#include "engine/physics/physics_types.hpp"

class b2Body;
class b2Joint;

namespace engine {

class Shape;
class PhysicsWorld;

class PhysicsBody : public Component {
  RICO_COMPONENT(PhysicsBody, Component)
 public:
  PhysicsBody();
  ~PhysicsBody() override;

  // ---- kind ----
  BodyType bodyType() const { return bodyType_; }
  void SetBodyType(BodyType type);
  bool isKinematic() const { return bodyType_ == BodyType::Kinematic; }
  void SetKinematic(bool kinematic) {
    SetBodyType(kinematic ? BodyType::Kinematic : BodyType::Dynamic);
  }

  // ---- mass and damping ----
  float mass() const;  // the mass the solver uses (0 for kinematic and static bodies)
  void SetMass(float mass);
  bool useAutoMass() const { return useAutoMass_; }
  void SetUseAutoMass(bool on);
  float inertia() const;      // rotational inertia about the centre of mass
  Vec2 centerOfMass() const;  // world point
  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);
  float drag() const { return drag_; }  // linear damping, per second
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);

  // ---- motion ----
  Vec2 velocity() const;
  void SetVelocity(Vec2 v);
  float angularVelocity() const;  // degrees per second, counter-clockwise positive
  void SetAngularVelocity(float degreesPerSecond);
  // Velocity of the body's material at a world point (includes turning).
  Vec2 GetPointVelocity(Vec2 worldPoint) const;
  float speed() const { return velocity().Magnitude(); }

  // ---- placement (setting teleports the body and its object at once) ----
  Vec2 position() const;
  void SetPosition(Vec2 p);
  float rotation() const;  // degrees
  void SetRotation(float degrees);
  // Moved at the next step: kinematic bodies sweep there (pushing what is in the way),
  // others are placed there.
  void MovePosition(Vec2 p);
  void MoveRotation(float degrees);

  // ---- forces ----
  void AddForce(Vec2 force);
  void AddForceAtPosition(Vec2 force, Vec2 worldPoint);
  void AddImpulse(Vec2 impulse);
  void AddImpulseAtPosition(Vec2 impulse, Vec2 worldPoint);
  void AddTorque(float torque);
  void AddAngularImpulse(float impulse);

  // ---- constraints (Constraints:: flags) ----
  int constraints() const { return constraints_; }
  void SetConstraints(int flags);
  bool freezeRotation() const { return (constraints_ & Constraints::FreezeRotation) != 0; }
  void SetFreezeRotation(bool on);

  // ---- sleeping and collision ----
  SleepMode sleepMode() const { return sleepMode_; }
  void SetSleepMode(SleepMode mode);
  bool IsAwake() const;
  void WakeUp();
  void Sleep();
  CollisionDetection collisionDetection() const { return collisionDetection_; }
  void SetCollisionDetection(CollisionDetection mode);
  // Material for the body's shapes that have none of their own.
  const std::optional<PhysicsMaterial>& sharedMaterial() const { return material_; }
  void SetSharedMaterial(std::optional<PhysicsMaterial> material);

  // Shapes currently in the world as part of this body.
  std::vector<Shape*> attachedShapes() const;
  bool inWorld() const { return body_ != nullptr; }

  static void Describe(TypeBuilder<PhysicsBody>& t);

  // ---- used by the physics layer ----
  b2Body* b2body() const { return body_; }
  void RefreshMass();  // after shapes came or went
  void ConstraintJointGone();
  int depth() const { return depth_; }
  void SyncSelf() const;  // catches a move of the object made since the last step

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  PhysicsWorld& world() const;
  void CreateBody();
  void DestroyBody(bool rehomeShapes);
  void ApplyConstraints();
  // Places the body where its object is (code moved the object).
  void PlaceFromTransform();
  // Writes the body's placement into its object.
  void WriteTransform();
  // After a step: writes back if the body moved or its object was dragged along.
  void WriteBackAfterStep();
  void SetBase(float angle);  // the object and the body agree now
  std::optional<PhysicsMaterial> materialCopy() const { return material_; }

  BodyType bodyType_ = BodyType::Dynamic;
  float mass_ = 1.0f;
  bool useAutoMass_ = false;
  float gravityScale_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  int constraints_ = Constraints::None;
  SleepMode sleepMode_ = SleepMode::StartAwake;
  CollisionDetection collisionDetection_ = CollisionDetection::Discrete;
  std::optional<PhysicsMaterial> material_;

  b2Body* body_ = nullptr;
  Transform* tf_ = nullptr;             // own transform, kept for the per-step loops
  b2Joint* constraintJoint_ = nullptr;  // holds frozen position axes
  int depth_ = 0;                       // hierarchy depth: parents write back first
  unsigned long long syncedCount_ = ~0ull;
  Quat baseRotation_{};  // object's world rotation when last placed from it
  bool baseIsIdentity_ = true;
  float baseSin_ = 0, baseCos_ = 1;  // of baseAngle_
  float baseZ_ = 0;                  // object's world depth, which the body does not move
  float written_[4] = {0, 0, 0, 1};  // placement last written (x, y, sin, cos)
  std::optional<Vec2> movePosition_;
  std::optional<float> moveRotation_;  // radians
  bool movePending_ = false;           // in the world's list of bodies to move
  bool restoreVelocity_ = false;       // a kinematic sweep borrowed the velocity
  float savedVelocity_[3] = {0, 0, 0};
  bool listed_ = false;
};

}  // namespace engine
