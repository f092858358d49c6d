#include "game/sound/sound_manager.hpp"

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/audio/audio_system.hpp"
#include "game/progress/player_data.hpp"

namespace game {

RICO_REGISTER(SoundManager)

void SoundManager::OnStart() {
  audioComponent = gameObject().GetComponent<engine::AudioSource>();
  ApplySoundOption();
}

void SoundManager::OnUpdate() {
  // This singleton outlives scene loads: a new scene id is a scene start.
  if (engine::SceneManager::ActiveScene().id != sceneId_) ApplySoundOption();
}

void SoundManager::ApplySoundOption() {
  // A level's end fades the master volume; every scene starts at the stored option's.
  sceneId_ = engine::SceneManager::ActiveScene().id;
  PlayerData* pd = PlayerData::Instance();
  pd->StartUp();
  engine::Audio::SetMasterVolume(pd->sound ? 1.0f : 0.0f);
}

void SoundManager::Play(const engine::AudioClip& clip, float pitch, float volumeScale) {
  // A request before the first frame still finds the source.
  if (!audioComponent) audioComponent = gameObject().GetComponent<engine::AudioSource>();
  if (!audioComponent) {
    // One made on demand by Instance() has no source and no clips: it stays silent.
    if (!warnedNoSource_)
      engine::LogWarning(gameObject().Path() +
                         ": SoundManager has no AudioSource; its effects are not played");
    warnedNoSource_ = true;
    return;
  }
  audioComponent->pitch = pitch;
  audioComponent->PlayOneShot(clip, volumeScale);  // a missing clip is reported there
}

void SoundManager::PlayClick() {
  Play(clickSound, 1, 1);
}
void SoundManager::PlayStar() {
  Play(starSound, 1, 1);
}
void SoundManager::PlayCrateDestroy() {
  Play(crateDestroySound, 1, 1);
}
void SoundManager::PlayExplosion() {
  Play(explosionSound, 1, 1);
}
void SoundManager::PlayShot() {
  Play(shotSound, 1, 1);
}
void SoundManager::PlayRicochet() {
  Play(rocochetSound, 1, 0.4f);
}
void SoundManager::PlayNoAmmo() {
  Play(noAmmoSound, 1, 1);
}

void SoundManager::PlayScream() {
  if (stickmanScreamSounds.empty()) return;
  const int i = engine::Random::Range(0, static_cast<int>(stickmanScreamSounds.size()));
  Play(stickmanScreamSounds[static_cast<size_t>(i)], 1.2f, 1);
}

}  // namespace game
