/*
 * Copies a weapon's shot and effect into the scene and works out which way they face and fly.
 * CopyShot places both at the muzzle with the turn from PlanarTurn, and the weapon then pushes the
 * returned shot. The direction helpers go through DrawnAxis, which reads the world matrix so that
 * mirrored parents count.
 */
#include "game/base/weapon_shot.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/scene/instantiate.hpp"

namespace game {

WeaponShot CopyShot(const engine::Component& weapon, const engine::Object* muzzle, const std::string& muzzleField,
                    const engine::Template& effect, const engine::Template& shot, const std::string& shotField,
                    ShotWarnings& warned) {
  WeaponShot out;
  const std::string who = weapon.gameObject().Path() + ": " + weapon.TypeName();
  if (!muzzle) {
    if (!warned.muzzle) engine::LogWarning(who + " has no " + muzzleField + "; it does not fire");
    warned.muzzle = true;
    return out;
  }
  const engine::Vec3 at = muzzle->transform().position();
  const engine::Quat rot = PlanarTurn(*muzzle);
  if (effect) out.effect = engine::Instantiate(effect, at, rot);
  // The effect is copied by now, so a weapon without a shot template still shows it.
  if (!shot) {
    if (!warned.shot) engine::LogWarning(who + " has no " + shotField + "; it fires nothing");
    warned.shot = true;
    return out;
  }
  out.shot = engine::Instantiate(shot, at, rot);
  return out;
}

namespace {
// An axis of the object's own as the world matrix carries it, of unit length; the
// rotation's own axis when the matrix squashes it flat.
engine::Vec2 DrawnAxis(const engine::Object& o, engine::Vec3 axis) {
  const engine::Vec2 d = o.transform().LocalToWorld().MultiplyVector(axis).xy();
  if (d.SqrMagnitude() > 1e-12f) return d.Normalized();
  return (o.transform().rotation() * axis).xy();
}
}  // namespace

engine::Quat PlanarTurn(const engine::Object& o) {
  const engine::Vec2 up = DrawnAxis(o, {0, 1, 0});
  // Up at (0, 1) gives 0 degrees; up at (-1, 0) gives atan2(1, 0), which is 90.
  return engine::Quat::Euler(0, 0, std::atan2(-up.x, up.y) * 57.29578f);
}

engine::Vec2 DrawnRight(const engine::Object& o) { return DrawnAxis(o, {1, 0, 0}); }

void PushForLaunch(engine::PhysicsBody& body, engine::Vec2 direction, float force) {
  const float scale = engine::Time::timeScale();
  // At scale 0.5 a force of 100 goes in as 200. The test also keeps scale 0 from dividing.
  if (scale > 0) body.AddForce(direction * (force / scale));
}

}  // namespace game
