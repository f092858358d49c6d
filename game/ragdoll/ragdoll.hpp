#pragma once
// A figure of the level (enemy, bystander or other): separate physics bodies for its
// parts, held together by hinges, with a Body on each part for the hit handling. The
// ragdoll holds what belongs to the whole figure: alive or dead, held pose or limp, its
// colour, the two hand grips, the weapon, the objects that go with it, its effects and
// hit sounds. Its death is the one road by which a kill reaches the level state.
//
// The root's tag decides the held pose: "Enemy" parts are dynamic with frozen rotation,
// "Player" parts kinematic, anything else ("NPC") keeps the physics of the scene data.

#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/template.hpp"
#include "engine/physics/fixed_joint.hpp"
#include "engine/physics/shape.hpp"
#include "game/base/fired_figure.hpp"

namespace game {

class Body;

class Ragdoll : public engine::Behaviour, public FiredFigure {
  RICO_COMPONENT(Ragdoll, engine::Behaviour)
 public:
  engine::Color bodyColor{0, 0, 0, 1};
  engine::Template _blood;        // sprayed where a bullet hits a part
  engine::Template _hitParticle;  // at hard contacts and explosion kills
  std::vector<engine::AudioClip> hitSound;
  engine::Ref<engine::FixedJoint> stickArmLeft;   // the left hand's grip
  engine::Ref<engine::FixedJoint> stickArmRight;  // the right hand's grip
  engine::Ref<engine::Object> stickHead;
  bool offKinematic = false;  // start limp instead of in the held pose
  bool hanging = false;       // read by ragdoll spawners
  bool isClinging = false;    // held by a spawner by its hands
  bool isAlive = true;
  std::vector<engine::Ref<Body>> stickParts;  // root and active descendants, depth first
  bool canCling = false;
  std::vector<engine::Ref<engine::Object>> dependentObjects;  // switched off at death
  engine::Ref<engine::Object> gun;                            // dropped at death
  engine::Ref<engine::AudioSource> audioComponent;

  bool IsAlive() const { return isAlive; }
  // True while this figure is one of the level's EnemiesAlive: a living enemy counted
  // at the level's start or on its appearance later. Its death lowers the count once.
  bool CountedAsEnemy() const { return countedAsEnemy_; }
  void SetCountedAsEnemy(bool counted) { countedAsEnemy_ = counted; }
  // Writing false runs the death, again on every such write: callers read true first.
  void SetIsAlive(bool alive);

  // The whole figure becomes fully physical (limp).
  void OnPhysics();
  // The held pose, by the root's tag.
  void OnKinematic();
  // No shape of the figure collides with this one from now on (a bullet passes).
  void IgnoreAmmo(engine::Shape& ammoCollider);
  // Stops the clip animation on the root's parent, which moves the figure, if any.
  void OffAnimation();
  void OffDependent();
  void DropGun();
  // Moves every part to the layer "Dead" (true) or "Enemy" (false).
  void SetBulletCollision(bool collisionState);
  void PlayHitSound();

  // Fired from a cannon: the hands let go and the head takes the push.
  void LetGoHands() override;
  engine::PhysicsBody* LaunchBody() override;

  void OnCreate() override;
  // A living enemy taken out of the level (a cannon's timed removal) is no longer one
  // of those alive.
  void OnRemoving() override;

  static void Describe(engine::TypeBuilder<Ragdoll>& t);

 private:
  void OnDead();
  template <class F>
  void ForEachActive(F&& f);

  bool countedAsEnemy_ = false;
};

}  // namespace game
