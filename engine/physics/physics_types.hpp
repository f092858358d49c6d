#pragma once
// The small value types of the physics layer: body kinds and flags, surface materials,
// bounds, ray hits and the contact report that behaviours receive after each step.
// Angles at this surface are degrees; angular speeds are degrees per second.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/reflect.hpp"

namespace engine {

class Object;
class Shape;
class PhysicsBody;

// Scene files store these as their integer values.
enum class BodyType : int {
  Dynamic = 0,    // moved by forces, gravity and contacts
  Kinematic = 1,  // moved only by its velocity and by code; pushes dynamic bodies
  Static = 2,     // never moves by itself
};

enum class SleepMode : int {
  NeverSleep = 0,
  StartAwake = 1,
  StartAsleep = 2,
};

enum class CollisionDetection : int {
  Discrete = 0,
  // Swept against every other body, so a fast body cannot pass through thin ones.
  Continuous = 1,
};

// Movement constraints of a body, combined as bit flags (the scene field is an int).
struct Constraints {
  static constexpr int None = 0;
  static constexpr int FreezePositionX = 1;
  static constexpr int FreezePositionY = 2;
  static constexpr int FreezePosition = FreezePositionX | FreezePositionY;
  static constexpr int FreezeRotation = 4;
  static constexpr int FreezeAll = FreezePosition | FreezeRotation;
};

// Layer masks: bit n is layer n.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// Everything except layer 2 ("Ignore Raycast").
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

// Surface of a shape. Friction of a touching pair is the square root of the product of
// theirs; bounciness is the larger of the two (1 keeps the full speed of a bounce).
struct PhysicsMaterial {
  float friction = 0.4f;
  float bounciness = 0.0f;
  bool operator==(const PhysicsMaterial&) const = default;
  static void Describe(RecordBuilder<PhysicsMaterial>& b) {
    b.Field("friction", &PhysicsMaterial::friction)
        .Field("bounciness", &PhysicsMaterial::bounciness);
  }
};

// An optional material: null in a scene file means "none set here".
template <>
struct FieldCodec<std::optional<PhysicsMaterial>> {
  static void Read(const Json& j, std::optional<PhysicsMaterial>& v, ReadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    PhysicsMaterial m;
    FieldCodec<PhysicsMaterial>::Read(j, m, ctx);
    v = m;
  }
  static Json Write(const std::optional<PhysicsMaterial>& v, WriteContext& ctx) {
    return v ? FieldCodec<PhysicsMaterial>::Write(*v, ctx) : Json(nullptr);
  }
};

// Axis-aligned box in world space. Flat shapes have zero depth (z extent 0).
struct Bounds {
  Vec3 center;
  Vec3 extents;  // half sizes
  Vec3 min() const { return center - extents; }
  Vec3 max() const { return center + extents; }
  Vec3 size() const { return extents * 2.0f; }
  bool Contains(Vec2 p) const {
    return p.x >= center.x - extents.x && p.x <= center.x + extents.x &&
           p.y >= center.y - extents.y && p.y <= center.y + extents.y;
  }
};

// The first shape a ray meets.
struct RaycastHit {
  Vec2 point;          // where the ray meets the shape's surface
  Vec2 normal;         // surface normal there, facing the ray's start
  float distance = 0;  // from the ray's origin to point
  float fraction = 0;  // distance / the ray's length
  Ref<Shape> shape;
  Ref<PhysicsBody> body;  // the body the shape belongs to; empty for a bodiless shape
  Ref<Object> object;     // the shape's own object
  bool isTrigger = false;
};

// What a ray met on its way: the first solid shape, and the triggers it entered before
// that one (every trigger it entered, when it met no solid), nearest first, each once.
struct RayPath {
  std::optional<RaycastHit> solid;
  std::vector<RaycastHit> triggers;
};

// What a behaviour learns about a contact that began or ended, seen from its side.
// Delivered after the physics step. The other side's references read empty when that
// side was removed before delivery (a contact can end because its shape went away).
struct Contact {
  Ref<Shape> otherShape;
  Ref<PhysicsBody> otherBody;  // empty when the other shape has no body
  Ref<Object> otherObject;     // the object of otherBody, else of otherShape
  Ref<Shape> shape;            // own shape
  Ref<PhysicsBody> body;       // own body (empty for a bodiless shape)
  // World contact points; none when the contact ended.
  int pointCount = 0;
  std::array<Vec2, 2> points{};
  // Unit normal at the contact, pointing from the other shape towards this side.
  Vec2 normal;
  // Velocity of the other side minus this side's, at points[0] (at the bodies' centres
  // when there is no point), as it was before the step resolved the contact.
  Vec2 relativeVelocity;

  Vec2 point() const { return pointCount > 0 ? points[0] : Vec2{}; }
};

}  // namespace engine
