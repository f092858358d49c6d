#pragma once
// Physics: what game code asks of the physics world, as static calls on the running
// engine's world. Headers of this folder are the manual:
//   physics_body.hpp   bodies: kind, mass, forces, velocity, constraints
//   shape.hpp          shapes in general; box_shape, circle_shape, polygon_shape, edge_shape
//   joint.hpp          joints in general; hinge_joint, fixed_joint
//   physics_types.hpp  Contact (what contact handlers receive), RaycastHit, materials
//   physics_world.hpp  the step, event delivery and the project settings it reads
//
//   if (auto hit = engine::Physics::Raycast(from, dir, 10, engine::Layers::GetMask({"Default"})))
//     hit->object->SendMessage("OnHit");

#include <limits>
#include <optional>
#include <vector>

#include "engine/physics/physics_types.hpp"

namespace engine {

class PhysicsWorld;

class Physics {
 public:
  static PhysicsWorld& world();

  static Vec2 gravity();
  static void SetGravity(Vec2 g);
  // The project's gravity (assets/config/project.json), for code that changed it to undo.
  static Vec2 configuredGravity();

  static std::optional<RaycastHit> Raycast(Vec2 origin, Vec2 direction,
                                           float distance = std::numeric_limits<float>::infinity(),
                                           uint32_t layerMask = kDefaultRaycastLayers,
                                           bool hitTriggers = true);
  static RayPath RaycastPath(Vec2 origin, Vec2 direction, float distance,
                             uint32_t layerMask = kAllLayers, const PhysicsBody* ignore = nullptr);
  static Shape* OverlapPoint(Vec2 worldPoint, uint32_t layerMask = kAllLayers,
                             bool hitTriggers = true);
  static std::vector<Shape*> OverlapPointAll(Vec2 worldPoint, uint32_t layerMask = kAllLayers,
                                             bool hitTriggers = true);

  static void IgnoreCollision(Shape& a, Shape& b, bool ignore = true);
  static bool GetIgnoreCollision(const Shape& a, const Shape& b);
  static void IgnoreLayerCollision(int layerA, int layerB, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layerA, int layerB);

  static std::vector<PhysicsBody*> AllBodies();
  // A body and the bodies jointed to it (see PhysicsWorld::JointedBodies).
  static std::vector<PhysicsBody*> JointedBodies(PhysicsBody& start, bool* anchored = nullptr);
  static void SyncTransforms();
};

}  // namespace engine
