#pragma once
// The game's shared sound effects, all through the one audio source on this singleton's
// object as overlapping one-shots, so effects never cut each other off. Sounds that
// belong to one object (a figure's hits, a saw) are played by that object's own source.

#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/audio/audio_source.hpp"
#include "game/base/generic_singleton_class.hpp"

namespace game {

class SoundManager : public GenericSingletonClass<SoundManager> {
  RICO_COMPONENT(SoundManager, engine::Behaviour)
 public:
  engine::AudioClip clickSound;
  engine::AudioClip starSound;
  engine::AudioClip crateDestroySound;
  engine::AudioClip explosionSound;
  engine::AudioClip shotSound;
  engine::AudioClip rocochetSound;  // so spelt in every scene file, and kept so
  engine::AudioClip noAmmoSound;
  std::vector<engine::AudioClip> stickmanScreamSounds;
  engine::Ref<engine::AudioSource> audioComponent;

  void OnStart() override;
  void OnUpdate() override;

  void PlayClick();
  void PlayStar();
  void PlayCrateDestroy();
  void PlayExplosion();
  void PlayScream();  // a random scream, pitched up
  void PlayShot();
  void PlayRicochet();
  void PlayNoAmmo();

  static void Describe(engine::TypeBuilder<SoundManager>& t) {
    t.Field("clickSound", &SoundManager::clickSound)
        .Field("starSound", &SoundManager::starSound)
        .Field("crateDestroySound", &SoundManager::crateDestroySound)
        .Field("explosionSound", &SoundManager::explosionSound)
        .Field("shotSound", &SoundManager::shotSound)
        .Field("rocochetSound", &SoundManager::rocochetSound)
        .Field("noAmmoSound", &SoundManager::noAmmoSound)
        .Field("stickmanScreamSounds", &SoundManager::stickmanScreamSounds)
        .Op("PlayClick", &SoundManager::PlayClick)
        .Op("PlayStar", &SoundManager::PlayStar)
        .Op("PlayCrateDestroy", &SoundManager::PlayCrateDestroy)
        .Op("PlayExplosion", &SoundManager::PlayExplosion)
        .Op("PlayScream", &SoundManager::PlayScream)
        .Op("PlayShot", &SoundManager::PlayShot)
        .Op("PlayRicochet", &SoundManager::PlayRicochet)
        .Op("PlayNoAmmo", &SoundManager::PlayNoAmmo);
  }

 private:
  void Play(const engine::AudioClip& clip, float pitch, float volumeScale);
  void ApplySoundOption();
  bool warnedNoSource_ = false;
  int sceneId_ = -1;
};

}  // namespace game
