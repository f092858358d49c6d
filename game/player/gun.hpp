#pragma once
// A gun in the scenery that fires by itself while switched on: a projectile every
// 60 / speed seconds (speed is shots per minute), a limited number of times or without
// end, pushed along its own up direction, with an optional muzzle effect, sound and
// floating counter of the shots left. Scene events switch it with SetActive.

#include <cstdint>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/template.hpp"
#include "engine/render/world_text.hpp"
#include "game/base/weapon_shot.hpp"

namespace game {

class Gun : public engine::Behaviour {
  RICO_COMPONENT(Gun, engine::Behaviour)
 public:
  engine::Template shotEffectTemplate;  // optional muzzle effect
  engine::Template projectileTemplate;  // must carry a PhysicsBody
  bool setObjectLayer = true;           // shots go on the gun's own layer
  engine::AudioClip shotSound;
  engine::Ref<engine::Object> spawnPoint;
  float power = 0;
  float speed = 0;           // shots per minute; <= 0 never fires
  int32_t shotsNumber = 0;   // shots left; 0 none, negative unlimited
  bool randomizePower = false;
  engine::Ref<engine::WorldText> counterText;
  bool Active = true;
  // Shots of an unlimited gun go after this many seconds, so an endless gun cannot
  // fill the world; 0 or less keeps them.
  float shotLifetime = 20;
  float lastShotTime = 0;
  float shotPower = 0;
  engine::Ref<engine::AudioSource> audioComponent;
  engine::Ref<engine::Object> shotEffect;
  engine::Ref<engine::Object> obj;

  void SetActive(bool value) { Active = value; }
  void Fire();
  // Whether an unlimited gun's shots are removed again.
  bool ShotsRemoved() const { return shotLifetime > 0; }

  void OnCreate() override;
  void OnUpdate() override;

  static void Describe(engine::TypeBuilder<Gun>& t) {
    t.Field("shotEffectTemplate", &Gun::shotEffectTemplate)
        .Field("projectileTemplate", &Gun::projectileTemplate)
        .Field("setObjectLayer", &Gun::setObjectLayer)
        .Field("shotSound", &Gun::shotSound)
        .Field("spawnPoint", &Gun::spawnPoint)
        .Field("power", &Gun::power)
        .Field("speed", &Gun::speed)
        .Field("shotsNumber", &Gun::shotsNumber)
        .Field("randomizePower", &Gun::randomizePower)
        .Field("counterText", &Gun::counterText)
        .Field("Active", &Gun::Active)
        .Field("shotLifetime", &Gun::shotLifetime)
        .Field("lastShotTime", &Gun::lastShotTime)
        .Field("shotPower", &Gun::shotPower)
        .Field("audioComponent", &Gun::audioComponent)
        .Field("shotEffect", &Gun::shotEffect)
        .Field("obj", &Gun::obj)
        .Op("SetActive", &Gun::SetActive)
        .Op("Fire", &Gun::Fire);
  }

 private:
  void ShowCount();
  ShotWarnings warned_;
};

}  // namespace game
