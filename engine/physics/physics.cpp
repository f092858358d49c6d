/*
 * Forwards static calls to the PhysicsWorld of the running engine. Arguments and results pass
 * through unchanged and no state is kept here, so the rules for layers, triggers and ignored pairs
 * are the world's to keep. The calls reach it through world(), which asks the current Runtime
 * again each time.
 */
#include "engine/physics/physics.hpp"

#include "engine/core/runtime.hpp"
#include "engine/physics/physics_world.hpp"

namespace engine {

// Returns a reference that callers should not keep: a later Runtime has its own PhysicsWorld, and
// asking again picks that one up. A current Runtime must exist.
PhysicsWorld& Physics::world() {
  return Runtime::Current().GetSystem<PhysicsWorld>();
}

Vec2 Physics::gravity() {
  return world().gravity();
}
void Physics::SetGravity(Vec2 g) {
  world().SetGravity(g);
}
Vec2 Physics::configuredGravity() {
  return world().configuredGravity();
}
// `anchored` is optional and is handed on as it came, so the world receives null when the caller
// left it out.
std::vector<PhysicsBody*> Physics::JointedBodies(PhysicsBody& start, bool* anchored) {
  return world().JointedBodies(start, anchored);
}

std::optional<RaycastHit> Physics::Raycast(Vec2 origin, Vec2 direction, float distance,
                                           uint32_t layerMask, bool hitTriggers) {
  return world().Raycast(origin, direction, distance, layerMask, hitTriggers);
}
RayPath Physics::RaycastPath(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask,
                             const PhysicsBody* ignore) {
  return world().RaycastPath(origin, direction, distance, layerMask, ignore);
}
Shape* Physics::OverlapPoint(Vec2 p, uint32_t layerMask, bool hitTriggers) {
  return world().OverlapPoint(p, layerMask, hitTriggers);
}
std::vector<Shape*> Physics::OverlapPointAll(Vec2 p, uint32_t layerMask, bool hitTriggers) {
  return world().OverlapPointAll(p, layerMask, hitTriggers);
}

void Physics::IgnoreCollision(Shape& a, Shape& b, bool ignore) {
  world().IgnoreCollision(a, b, ignore);
}
bool Physics::GetIgnoreCollision(const Shape& a, const Shape& b) {
  return world().GetIgnoreCollision(a, b);
}
void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
  world().IgnoreLayerCollision(a, b, ignore);
}
bool Physics::GetIgnoreLayerCollision(int a, int b) {
  return world().GetIgnoreLayerCollision(a, b);
}

std::vector<PhysicsBody*> Physics::AllBodies() {
  return world().AllBodies();
}
void Physics::SyncTransforms() {
  world().SyncTransforms();
}

}  // namespace engine
