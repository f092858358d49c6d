#pragma once
// A cannon fires copies of a template from its muzzle at a fixed rate (shots per
// minute), a limited number of times or without end, optionally counting down on a text
// and removing each shot a few seconds after it was fired. A plain object is pushed
// along its own up direction; a figure lets go with its hands and is thrown by its head
// along the cannon's right direction. A figure holding a cannon switches it off when it
// dies (the component's enabled flag is the whole switch).

#include "engine/audio/audio_source.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/template.hpp"
#include "engine/render/world_text.hpp"
#include "game/base/weapon_shot.hpp"

namespace game {

class FiredFigure;

class Cannon : public engine::Behaviour {
  RICO_COMPONENT(Cannon, engine::Behaviour)
 public:
  engine::Template shotEffectTemplate;   // optional muzzle effect
  engine::Template objectTemplate;       // what is fired
  engine::Ref<engine::Object> spawnPosition;  // the muzzle
  float power = 0;
  float speed = 0;         // shots per minute; <= 0 never fires
  float shotsNumber = 0;   // shots left; 0 idle, negative unlimited
  bool randomizePower = false;
  bool destroyObj = false;
  float destroyTimer = 3;
  // Shots of an unlimited cannon that destroyObj does not remove go after this many
  // seconds, so an endless cannon cannot fill the world; 0 or less keeps them. Fired
  // figures are not timed out.
  float shotLifetime = 20;
  engine::Ref<engine::WorldText> counterText;
  float lastShotTime = 0;
  float shotPower = 0;
  engine::Ref<engine::Component> objRagdoll;  // the figure fired last, if it was one
  engine::Ref<engine::AudioSource> audioComponent;
  engine::Ref<engine::Object> shotEffect;
  engine::Ref<engine::Object> obj;

  // Whether this cannon removes its shots (destroyObj, or the lifetime for shots that
  // are not figures); an unlimited cannon whose shots stay fills the level.
  bool ShotsRemoved(bool firesFigures) const { return destroyObj || (!firesFigures && shotLifetime > 0); }

  void OnStart() override;
  void OnUpdate() override;
  void Fire();

  static void Describe(engine::TypeBuilder<Cannon>& t) {
    t.Field("shotEffectTemplate", &Cannon::shotEffectTemplate)
        .Field("objectTemplate", &Cannon::objectTemplate)
        .Field("spawnPosition", &Cannon::spawnPosition)
        .Field("power", &Cannon::power)
        .Field("speed", &Cannon::speed)
        .Field("shotsNumber", &Cannon::shotsNumber)
        .Field("randomizePower", &Cannon::randomizePower)
        .Field("destroyObj", &Cannon::destroyObj)
        .Field("destroyTimer", &Cannon::destroyTimer)
        .Field("shotLifetime", &Cannon::shotLifetime)
        .Field("counterText", &Cannon::counterText)
        .Field("lastShotTime", &Cannon::lastShotTime)
        .Field("shotPower", &Cannon::shotPower)
        .Field("audioComponent", &Cannon::audioComponent)
        .Field("shotEffect", &Cannon::shotEffect)
        .Field("obj", &Cannon::obj)
        .Op("Fire", &Cannon::Fire);
  }

 private:
  void ShowCount();
  ShotWarnings warned_;
};

// Marks a bomb dropper in the scene data; it has no data and does nothing itself.
class BombSpawner : public engine::Behaviour {
  RICO_COMPONENT(BombSpawner, engine::Behaviour)
 public:
  static void Describe(engine::TypeBuilder<BombSpawner>&) {}
};

}  // namespace game
