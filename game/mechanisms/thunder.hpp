#pragma once
// A storm, pure decoration on the rain object (its particle effect and audio source):
// rain falls, lightning flashes near the camera at irregular intervals with a
// thunderclap, and gusts blow the rain sideways with a whoosh. Two independent timers
// start the sequences "Lightning" and "WindGust"; a new one replaces a running one.

#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/core/object.hpp"
#include "engine/core/reflect.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/sequence.hpp"
#include "engine/core/template.hpp"
#include "engine/particles/particle_effect.hpp"

namespace game {

class Thunder : public engine::Behaviour {
  RICO_COMPONENT(Thunder, engine::Behaviour)
 public:
  static constexpr float kMinInterval = 0.1f;

  float lightningInterval = 5;  // mean seconds between flashes
  float windInterval = 5;       // mean seconds between gusts
  float gustLength = 1;
  float lightningLength = 0.3f;
  float windForce = 10;
  engine::Template lightningTemplate;
  engine::Template windTemplate;
  engine::AudioClip rainSound;
  std::vector<engine::AudioClip> lightningSounds;
  std::vector<engine::AudioClip> windSounds;
  bool lightning = true;
  bool wind = true;
  float lightningTimer = 0, windTimer = 0;
  float nextFlashTime = 0, nextGustTime = 0;
  engine::Ref<engine::AudioSource> audioSource;
  engine::Ref<engine::ParticleEffect> particles;

  // A wait drawn from [0.75, 1.25] x the interval (the interval held at 0.1 s at least).
  static float DrawWait(float interval);

  void OnStart() override;
  void OnUpdate() override;

  static void Describe(engine::TypeBuilder<Thunder>& t) {
    t.Field("lightningInterval", &Thunder::lightningInterval)
        .Field("windInterval", &Thunder::windInterval)
        .Field("gustLength", &Thunder::gustLength)
        .Field("lightningLength", &Thunder::lightningLength)
        .Field("windForce", &Thunder::windForce)
        .Field("lightningTemplate", &Thunder::lightningTemplate)
        .Field("windTemplate", &Thunder::windTemplate)
        .Field("rainSound", &Thunder::rainSound)
        .Field("lightningSounds", &Thunder::lightningSounds)
        .Field("windSounds", &Thunder::windSounds)
        .Field("lightning", &Thunder::lightning)
        .Field("wind", &Thunder::wind)
        .Field("lightningTimer", &Thunder::lightningTimer)
        .Field("windTimer", &Thunder::windTimer)
        .Field("nextFlashTime", &Thunder::nextFlashTime)
        .Field("nextGustTime", &Thunder::nextGustTime)
        .Op("Lightning", &Thunder::Lightning)
        .Op("WindGust", &Thunder::WindGust);
  }

 private:
  engine::Sequence Lightning();
  engine::Sequence WindGust();
  // Where flashes and gusts appear: the main camera, or the storm itself without one.
  engine::Vec3 ViewPoint() const;
  void SetRainForceX(float x);
  void OneShot(const std::vector<engine::AudioClip>& clips, float volume);

  engine::Ref<engine::Object> flash_;  // the copy of the running flash
};

}  // namespace game
