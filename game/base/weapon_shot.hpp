#pragma once
// What the level's self-firing weapons (scenery guns, cannons) share: a shot copied at
// the muzzle with its effect, and the launch push that keeps its speed in slow motion.

#include <string>

#include "engine/core/math.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/template.hpp"

namespace engine {
class Component;
class Object;
class PhysicsBody;
}  // namespace engine

namespace game {

struct WeaponShot {
  engine::Object* effect = nullptr;
  engine::Object* shot = nullptr;
};

// Copies `effect` (optional) and `shot` at the muzzle's world position, turned the way the
// muzzle is drawn (PlanarTurn). A
// missing muzzle or shot template copies nothing and is named once per weapon, through
// the weapon's own flags; `what` names the weapon's fields ("Cannon has no spawnPosition").
struct ShotWarnings {
  bool muzzle = false;
  bool shot = false;
  bool body = false;
};
WeaponShot CopyShot(const engine::Component& weapon, const engine::Object* muzzle, const std::string& muzzleField,
                    const engine::Template& effect, const engine::Template& shot, const std::string& shotField,
                    ShotWarnings& warned);

// The turn, about z, that brings an object's own up onto the way it is drawn: its world
// rotation, except under a mirrored parent, whose mirror turns the drawn up round while
// the rotation does not show it.
engine::Quat PlanarTurn(const engine::Object& o);
// The object's own right as it is drawn in the world (a mirror turns it round).
engine::Vec2 DrawnRight(const engine::Object& o);

// A continuous force along `direction` that gives the same launch speed at any time
// scale (the physics step shrinks with it); none at a standstill.
void PushForLaunch(engine::PhysicsBody& body, engine::Vec2 direction, float force);

}  // namespace game
