#include "game/base/weapon_shot.hpp"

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
  const engine::Quat rot = muzzle->transform().rotation();
  if (effect) out.effect = engine::Instantiate(effect, at, rot);
  if (!shot) {
    if (!warned.shot) engine::LogWarning(who + " has no " + shotField + "; it fires nothing");
    warned.shot = true;
    return out;
  }
  out.shot = engine::Instantiate(shot, at, rot);
  return out;
}

void PushForLaunch(engine::PhysicsBody& body, engine::Vec2 direction, float force) {
  const float scale = engine::Time::timeScale();
  if (scale > 0) body.AddForce(direction * (force / scale));
}

}  // namespace game
