#pragma once
// DontGoThroughThings: keeps a fast, small body from passing through thin things between
// two physics steps. At every step it looks along the way the body travelled since the
// last one (past its own shapes): the first solid met puts the body back just short of
// it (partialExtent before the hit point, its velocity untouched, so the next step
// resolves the contact), and every trigger crossed on the way there that the body does not
// overlap already is told of the entry as the physics would tell it.
//
// A body that moved less than its smallest half-extent cannot have tunnelled: no ray.
// A move far beyond what the body's speed explains (a portal, code placing it) is not
// travel either: the way starts again from there.

#include <cstdint>

#include "engine/core/reflect.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/physics_types.hpp"
#include "engine/physics/shape.hpp"

namespace game {

class DontGoThroughThings : public engine::Behaviour {
  RICO_COMPONENT(DontGoThroughThings, engine::Behaviour)
 public:
  uint32_t layerMask = engine::kAllLayers;  // layers the ray may meet
  float skinWidth = 0.1f;  // share of minimumExtent a corrected body sinks into what it hit
  float minimumExtent = 0;    // smallest half-extent of the collider's bounds in the plane
  float partialExtent = 0;    // minimumExtent x (1 - skinWidth)
  float sqrMinimumExtent = 0;
  engine::Vec2 previousPosition{0, 0};
  engine::Ref<engine::PhysicsBody> myBody;
  engine::Ref<engine::Shape> myCollider;

  // Forgets the way travelled so far: the next check starts where the body is now.
  void ResetPath();

  void OnStart() override;
  void OnStep() override;

  static void Describe(engine::TypeBuilder<DontGoThroughThings>& t) {
    t.Field("layerMask", &DontGoThroughThings::layerMask)
        .Field("skinWidth", &DontGoThroughThings::skinWidth)
        .Field("minimumExtent", &DontGoThroughThings::minimumExtent)
        .Field("partialExtent", &DontGoThroughThings::partialExtent)
        .Field("sqrMinimumExtent", &DontGoThroughThings::sqrMinimumExtent)
        .Field("previousPosition", &DontGoThroughThings::previousPosition)
        .Field("myBody", &DontGoThroughThings::myBody)
        .Field("myCollider", &DontGoThroughThings::myCollider)
        .Op("ResetPath", &DontGoThroughThings::ResetPath);
  }

 private:
  bool warned_ = false;
};

}  // namespace game
