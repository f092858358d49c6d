/*
 * Fires projectiles on a timer. OnUpdate adds up frame time until the interval has passed, takes
 * one from a limited count, refreshes the counter and calls Fire, which copies the effect and
 * projectile and launches the copy. Fire checks neither the count nor Active, so a direct call
 * shoots without using up a shot.
 */
#include "game/player/gun.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/lifetime.hpp"
#include "game/base/fired_figure.hpp"
#include "game/base/weapon_shot.hpp"

namespace game {

RICO_REGISTER(Gun)

void Gun::OnCreate() {
  audioComponent = gameObject().GetComponent<engine::AudioSource>();
  ShowCount();
}

void Gun::ShowCount() {
  if (engine::WorldText* t = counterText.get()) t->text = ShotsText(shotsNumber);
}

void Gun::OnUpdate() {
  if (shotsNumber == 0 || !Active) return;
  if (!(speed > 0) || !std::isfinite(speed)) return;  // no rate: never fires
  lastShotTime += engine::Time::deltaTime();
  // At speed 120 the interval is 0.5 s. The reset drops any excess, so a frame fires at most once.
  if (lastShotTime <= 60 / speed) return;
  lastShotTime = 0;
  // A negative count is never lowered, which keeps it unlimited.
  if (shotsNumber > 0) --shotsNumber;
  ShowCount();
  Fire();
}

void Gun::Fire() {
  // A power of 8 gives a shot between 6 and 10.
  shotPower = randomizePower ? engine::Random::Range(power * 0.75f, power * 1.25f) : power;
  const WeaponShot copies = CopyShot(*this, spawnPoint.get(), "spawnPoint", shotEffectTemplate,
                                     projectileTemplate, "projectileTemplate", warned_);
  if (copies.effect) shotEffect = copies.effect;
  engine::Object* o = copies.shot;
  obj = o;
  if (!o) return;
  if (setObjectLayer) o->SetLayer(gameObject().layer());
  // A projectile that carries its own Lifetime is left to it.
  if (shotsNumber < 0 && shotLifetime > 0 && !o->GetComponentInChildren<engine::Lifetime>())
    engine::Destroy(o, shotLifetime);
  if (power > 0)
    if (engine::AudioSource* src = audioComponent.get()) src->PlayOneShot(shotSound);
  engine::PhysicsBody* b = o->GetComponent<engine::PhysicsBody>();
  if (!b) {
    if (!warned_.body)
      engine::LogWarning(gameObject().Path() + ": the projectile " + o->Path() + " has no PhysicsBody; it is not pushed");
    warned_.body = true;
    return;
  }
  b->SetKinematic(false);
  PushForLaunch(*b, o->transform().up().xy(), shotPower);
}

}  // namespace game
