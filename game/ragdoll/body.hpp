#pragma once
// One body part of a ragdoll and what a touch does to its figure. A bullet makes the
// figure limp, sprays blood and kills it; in the head it also tears the head off, shows
// "Headshot!" and may start slow motion. Hard knocks on obstacles, crates and the ground
// kill, strong contacts of any kind throw impact particles, hard knocks on obstacles and
// the ground flash the part red with its bones showing, an obstacle or crate that spins
// kills on any touch, and fire sets the part burning and tears it off two seconds later.
//
// Contact strength s is the squared relative speed of a contact times forceBounce
// (0.2 once started): s > 2 throws particles, s > 5 flashes, s > 6 kills. All strict.

#include <vector>

#include "game/base/hits.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/template.hpp"
#include "engine/physics/fixed_joint.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "game/ragdoll/body_types.hpp"

namespace game {

class Ragdoll;

class Body : public engine::Behaviour, public BlastTarget {
  RICO_COMPONENT(Body, engine::Behaviour)
 public:
  BodyTypes bodyType{};
  std::vector<engine::Ref<engine::Object>> bones;  // shown through during the red flash
  float forceBounce = 1;                           // set to 0.2 before the first frame
  engine::Ref<Ragdoll> pRagDoll;                   // set by the ragdoll at its creation
  bool detached = false;
  engine::Ref<engine::PhysicsBody> body;
  engine::Ref<engine::SpriteDrawer> sprite;
  bool attack = false;  // a red flash runs (for good once a flash met a burning part)
  float hitForce = 0;   // squared relative speed of the latest contact
  engine::Ref<engine::HingeJoint> hJoint;  // to the parent part
  engine::Ref<engine::FixedJoint> fJoint;
  // Every Body on this object and the active objects below it, this part first.
  std::vector<engine::Ref<Body>> children;
  bool burning = false;

  // Tears the part off its figure; the parts below stay on it. Once only.
  void BreakPart();
  // The hands let go of what they hold.
  void DisableArmsGrab();
  // A copy of an effect as a child of this part, so that it moves with the part.
  void ParticleEffect(const engine::Template& obj, engine::Vec3 pos, engine::Quat rotation);
  // A blast reached this part: its impact effect (with blood on), and the figure's death
  // if it still lives.
  void OnBlast() override;

  void OnStart() override;
  void OnContactBegin(const engine::Contact& contact) override;
  void OnParticleHit(engine::Object& other) override;

  static void Describe(engine::TypeBuilder<Body>& t);

 private:
  void HideBones(bool off);
  engine::Sequence Redness();
  void Kill(engine::Vec2 point);
};

}  // namespace game
