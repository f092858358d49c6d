/*
 * Times a cannon's shots and launches each one. OnUpdate gathers frame time, takes one off a
 * limited count and calls Fire, which copies the shot through CopyShot, lets it pass through the
 * cannon, arranges its removal and pushes it. Fire can also be run by name, and then neither the
 * rate nor the count applies.
 */
#include "game/explosives/cannon.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/shape.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/lifetime.hpp"
#include "game/base/fired_figure.hpp"
#include "game/base/level_state.hpp"
#include "game/base/weapon_shot.hpp"

namespace game {

RICO_REGISTER(Cannon)
RICO_REGISTER(BombSpawner)

void Cannon::OnStart() {
  audioComponent = gameObject().GetComponent<engine::AudioSource>();
  ShowCount();
}

void Cannon::ShowCount() {
  if (engine::WorldText* t = counterText.get()) t->text = ShotsText(shotsNumber);
}

void Cannon::OnUpdate() {
  // NaN must stop here: it fails every comparison below, so it would never count down and would
  // fire without end.
  if (shotsNumber == 0 || std::isnan(shotsNumber)) return;
  // No rate, no shots: 60 / speed is never reached.
  if (!(speed > 0) || !std::isfinite(speed)) return;
  lastShotTime += engine::Time::deltaTime();
  // A speed of 30 waits for more than 60 / 30 = 2 seconds. At most one shot leaves per update,
  // however long the frame was.
  if (lastShotTime <= 60 / speed) return;
  lastShotTime = 0;
  if (shotsNumber > 0) {
    // A count of 2.5 goes 1.5, 0.5, 0: three shots.
    shotsNumber -= 1;
    // A count with a fraction ends at 0: a limited cannon never turns unlimited.
    if (shotsNumber < 0) shotsNumber = 0;
  }
  ShowCount();
  Fire();
}

void Cannon::Fire() {
  shotPower = randomizePower ? engine::Random::Range(0.75f * power, 1.25f * power) : power;
  const WeaponShot copies = CopyShot(*this, spawnPosition.get(), "spawnPosition", shotEffectTemplate,
                                     objectTemplate, "objectTemplate", warned_);
  // The last effect stays on record when this shot made none, while obj below is overwritten even
  // with null.
  if (copies.effect) shotEffect = copies.effect;
  engine::Object* o = copies.shot;
  obj = o;
  if (!o) return;

  // Every part of the shot passes through every part of the cannon.
  const auto mine = gameObject().GetComponentsInChildren<engine::Shape>();
  if (!mine.empty())
    for (engine::Shape* s : o->GetComponentsInChildren<engine::Shape>())
      for (engine::Shape* c : mine) engine::Physics::IgnoreCollision(*s, *c);

  FiredFigure* figure = o->GetComponent<FiredFigure>();
  // FiredFigure is not itself known to be a component here, hence the cast; a plain shot gives
  // null and clears the previous figure.
  objRagdoll = dynamic_cast<engine::Component*>(figure);

  // destroyObj removes figures as well. Without it, only an unlimited cannon times out its shots,
  // and a shot that carries its own Lifetime is left to that.
  if (destroyObj) {
    engine::Destroy(o, destroyTimer);
  } else if (shotsNumber < 0 && shotLifetime > 0 && !figure && !o->GetComponentInChildren<engine::Lifetime>()) {
    // Figures are never timed out: an enemy must be beaten, not wait to vanish.
    engine::Destroy(o, shotLifetime);
  }

  // This tests the set power, not the randomized shotPower, so a cannon's sound does not come and
  // go between shots.
  if (power > 5)
    if (engine::AudioSource* src = audioComponent.get()) {
      LevelState* lm = LevelState::Instance();
      src->pitch = lm && lm->slowMo ? 0.5f : 1.0f;
      src->Play();
    }

  if (figure) {
    figure->LetGoHands();
    if (engine::PhysicsBody* head = figure->LaunchBody()) {
      head->AddForce(DrawnRight(gameObject()) * shotPower);
    } else if (!warned_.body) {
      engine::LogWarning(gameObject().Path() + ": the figure fired has no head body; it is not thrown");
      warned_.body = true;
    }
    return;
  }
  engine::PhysicsBody* b = o->GetComponent<engine::PhysicsBody>();
  if (!b) {
    if (!warned_.body)
      engine::LogWarning(gameObject().Path() + ": the shot " + o->Path() + " has no PhysicsBody; it is not pushed");
    warned_.body = true;
    return;
  }
  // A kinematic body does not answer to forces, so it is released before the push.
  b->SetKinematic(false);
  PushForLaunch(*b, o->transform().up().xy(), shotPower);
}

}  // namespace game
