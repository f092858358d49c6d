#pragma once
// Shape: the base of every collision shape component (BoxShape, CircleShape,
// PolygonShape, EdgeShape).
//
// A shape belongs to the nearest PhysicsBody on its own object or above it; with none
// it is a fixed piece of scenery (moving its object by code still moves it). The shape
// takes its object's whole placement relative to that body, so scale and mirroring (a
// negative x scale, or a 180-degree turn about y) change its geometry.
//
// A trigger reports overlaps (OnTriggerBegin/Stay/End) instead of colliding. The
// component's enabled flag switches the shape in and out of the world.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/reflect.hpp"
#include "engine/physics/physics_types.hpp"

class b2Body;
class b2Fixture;

namespace engine {

class PhysicsBody;
class PhysicsWorld;
struct ShapeGeometry;
struct Affine2;

class Shape : public Component {
  RICO_COMPONENT(Shape, Component)
 public:
  Shape();
  ~Shape() override;

  bool isTrigger() const { return isTrigger_; }
  void SetTrigger(bool trigger);
  // Centre of the geometry in the object's own coordinates.
  Vec2 offset() const { return offset_; }
  void SetOffset(Vec2 offset);
  // Mass per unit of area; used when the body computes its mass from its shapes.
  float density() const { return density_; }
  void SetDensity(float density);
  // The shape's own material; none means the body's material, then the world default.
  const std::optional<PhysicsMaterial>& material() const { return material_; }
  void SetMaterial(std::optional<PhysicsMaterial> material);
  // The material contacts actually use (own, else the body's, else the default).
  PhysicsMaterial effectiveMaterial() const;

  // The body this shape belongs to; null for scenery without a body, and while the
  // shape is not in the world (disabled, inactive, or its body is disabled).
  PhysicsBody* attachedBody() const;
  bool inWorld() const { return !fixtures_.empty(); }
  // World bounding box including the rounded skin; empty (zero size at the object's
  // position) while the shape is not in the world.
  Bounds bounds() const;
  // Whether a world point lies inside the shape (edges contain no points).
  bool OverlapPoint(Vec2 worldPoint) const;

  static void Describe(TypeBuilder<Shape>& t);

  // ---- used by the physics layer ----
  uint32_t serial() const { return serial_; }
  int cachedLayer() const { return layer_; }
  // Rebuilds the fixtures (geometry, trigger flag, material, host body).
  void Rebuild();
  void Detach();  // removes fixtures and leaves the world
  const std::vector<b2Fixture*>& fixtures() const { return fixtures_; }
  void FixtureGone(b2Fixture* f);  // Box2D destroyed one with its body
  void BodyGone();                 // the world is going away
  // Rebuilds if the object's placement on its host changed (scale, mirroring, offset).
  void RefitIfMoved();
  // Pushes the effective material to the fixtures and their current contacts.
  void ApplyMaterial();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // Adds the shape's Box2D geometry, in body coordinates, given the object-to-body
  // placement. A shape with nothing valid to add logs one warning and adds nothing.
  virtual void BuildGeometry(const Affine2& toBody, ShapeGeometry& out) const = 0;
  // Whether geometry was refused (reported once until it changes).
  mutable bool warnedGeometry_ = false;

 private:
  friend class PhysicsWorld;
  PhysicsWorld& world() const;
  bool WantsWorld() const { return wanted_; }
  std::optional<PhysicsMaterial> materialCopy() const { return material_; }

  bool isTrigger_ = false;
  Vec2 offset_{};
  float density_ = 1.0f;
  std::optional<PhysicsMaterial> material_;

  uint32_t serial_;
  bool wanted_ = false;  // enabled on an active object: belongs in the world
  int layer_ = 0;
  std::vector<b2Fixture*> fixtures_;
  b2Body* host_ = nullptr;                  // the Box2D body carrying the fixtures
  b2Body* ownStatic_ = nullptr;             // host made for a bodiless shape
  PhysicsBody* body_ = nullptr;             // the component behind host_, if any
  bool listed_ = false;                     // in the world's shape list
  bool watched_ = false;                    // in its list of shapes checked for moves
  unsigned long long syncedCount_ = ~0ull;  // transform change count last built from
  float toBody_[6] = {1, 0, 0, 1, 0, 0};    // object-to-body placement last built with
};

}  // namespace engine
