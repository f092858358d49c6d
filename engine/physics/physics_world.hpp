#pragma once
// PhysicsWorld: the engine service that runs Box2D. Made on first use by
// Runtime::GetSystem<PhysicsWorld>() (game code normally goes through engine::Physics).
//
// Each physics step: objects moved by code carry their bodies and shapes along; the world
// steps; bodies write their placement back (parents before children); then the contact
// and trigger events that Box2D reported during the step are delivered, in the order
// they happened, to the behaviours of both objects (the shape's object and, when it is a
// different one, its body's object). Events reach behaviours whether or not they are
// enabled, but never ones that were removed or whose object is inactive, including ones
// removed or deactivated by an earlier handler of the same delivery.
//
// A shape pair begins touching once and ends once, however many convex pieces or
// segments it is made of. OnTriggerStay follows each physics step while a trigger pair
// overlaps, from the step after it began.
//
// Settings come from the "physics" section of assets/config/project.json:
//   "gravity": [0, -9.81],
//   "ignoreLayerCollisions": [["LayerA", "LayerB"], ...]   (all other pairs collide)
//   "defaultMaterial": {"friction": 0.4, "bounciness": 0},
//   "velocityIterations": 8, "positionIterations": 3

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/runtime.hpp"
#include "engine/physics/physics_types.hpp"

class b2World;
class b2Body;
class b2Fixture;

namespace engine {

class Shape;
class PhysicsBody;
class Joint;

class PhysicsWorld : public System {
 public:
  explicit PhysicsWorld(Runtime& rt);
  void ProjectChanged() override;
  ~PhysicsWorld() override;

  // ---- world settings ----
  Vec2 gravity() const;
  void SetGravity(Vec2 g);
  // The gravity the project settings give (what a level starts with).
  Vec2 configuredGravity() const;
  PhysicsMaterial defaultMaterial() const;
  void SetDefaultMaterial(PhysicsMaterial m);

  // ---- queries (they see moves made by code since the last step) ----
  // The first shape along the ray within `distance`. A shape that contains the ray's
  // origin is never reported; triggers are when hitTriggers is set.
  std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction,
                                    float distance = std::numeric_limits<float>::infinity(),
                                    uint32_t layerMask = kDefaultRaycastLayers,
                                    bool hitTriggers = true);
  // The first solid along the ray within `distance` and the triggers entered before it.
  // The shapes of `ignore` (a body casting along its own way) are passed through, as is
  // any shape that contains the origin.
  RayPath RaycastPath(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask = kAllLayers,
                      const PhysicsBody* ignore = nullptr);
  // Whether a shape of the body overlaps the trigger now: by their geometry where they
  // stand, or as a pair the steps reported and have not ended.
  bool Overlaps(const Shape& trigger, const PhysicsBody& body) const;
  // Tells the trigger's behaviours (on its object, and on its body's object when that is
  // another) that `other` entered it, as a step reports an entry. Nothing is recorded: no
  // stay or exit follows from this call.
  void DeliverTriggerBegin(Shape& trigger, Shape& other);
  // Shapes containing the point (for clicks on objects), the most recently made first.
  Shape* OverlapPoint(Vec2 worldPoint, uint32_t layerMask = kAllLayers, bool hitTriggers = true);
  std::vector<Shape*> OverlapPointAll(Vec2 worldPoint, uint32_t layerMask = kAllLayers,
                                      bool hitTriggers = true);

  // ---- collision filtering ----
  // The two shapes stop (or resume) colliding; a touching pair ends its contact at the
  // next step.
  void IgnoreCollision(Shape& a, Shape& b, bool ignore = true);
  bool GetIgnoreCollision(const Shape& a, const Shape& b) const;
  void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool GetIgnoreLayerCollision(int layerA, int layerB) const;
  // Layers that collide with the given one.
  uint32_t GetLayerCollisionMask(int layer) const;

  // The body and every body tied to it through holding joints, directly or through
  // others, the body first. `anchored` tells whether any of them is held by the world:
  // a joint to a fixed point or to a static body, a frozen position axis, or the body
  // being static itself. Empty for a body out of the world.
  std::vector<PhysicsBody*> JointedBodies(PhysicsBody& start, bool* anchored = nullptr) const;
  // Every body in the world on an active object, in the order they were added.
  std::vector<PhysicsBody*> AllBodies() const;
  // Carries objects moved by code to their bodies now instead of at the next step.
  void SyncTransforms();
  long long stepCount() const;

  // ---- System hooks ----
  void PhysicsStep(float dt) override;
  void SceneUnloading() override;
  void ObjectDestroyed(Object& o) override;
  void ObjectActivationChanged(Object& o) override;
  void LayerChanged(Object& o) override;
  void Dump(const Object& o, nlohmann::json& out) const override;
  int Order() const override { return -100; }

  // ---- used by bodies, shapes, joints and particles ----
  b2World& b2world();
  b2Body* groundBody();
  bool locked() const;
  void AddBody(PhysicsBody& b);
  void QueueMove(PhysicsBody& b);  // MovePosition / MoveRotation waiting for the step
  void RemoveBody(PhysicsBody& b);
  void AddShape(Shape& s);
  void RemoveShape(Shape& s);
  void AddJoint(Joint& j);
  void RemoveJoint(Joint& j);
  // Shapes below the body's object that belong to it get (re)built; joints that wait for
  // it take hold.
  void BodyEntered(PhysicsBody& b);
  // Shapes below the object whose host body changes are rebuilt.
  void RehomeShapes(Object& root);
  void RefilterShape(Shape& s);
  void ForgetShape(uint32_t serial);  // drops its ignored pairs
  bool ShouldCollide(const Shape& a, const Shape& b) const;
  // Raycast without the sync; for callers that already synced this frame.
  std::optional<RaycastHit> RaycastNoSync(Vec2 origin, Vec2 direction, float distance,
                                          uint32_t layerMask, bool hitTriggers);

  struct Impl;

 private:
  void DeliverEvents();
  void DeliverQueued();
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
