/*
 * Turns calls on a component into voices held by the AudioSystem. Play and PlayOneShot pass
 * CanPlay, settle a usable pitch and call Start; only the id from Play is kept, so Stop is the
 * component's one way to end a one-shot early. Stop and the queries use ExistingSystem, and
 * without a system they do nothing or report no sounds.
 */
#include "engine/audio/audio_source.hpp"

#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

RICO_REGISTER(AudioSource)

namespace {
// While the runtime is being torn down the system may already be gone: never make one.
AudioSystem* ExistingSystem() {
  return Runtime::HasCurrent() ? Runtime::Current().FindSystem<AudioSystem>() : nullptr;
}
}  // namespace

// The warning flags are not reset here and are shared by Play and PlayOneShot, so a call refused
// every frame logs one line per cause.
bool AudioSource::CanPlay(const AudioClip& c, const char* what) {
  if (!IsActiveAndEnabled()) {
    if (!warnedDisabled_)
      LogWarning("audio source on \"" + gameObject().Path() + "\" is disabled or inactive: " + what + " ignored");
    warnedDisabled_ = true;
    return false;
  }
  if (!c) {
    if (!warnedNoClip_) LogWarning("audio source on \"" + gameObject().Path() + "\": " + what + " without a clip");
    warnedNoClip_ = true;
    return false;
  }
  return true;
}

float AudioSource::UsablePitch() {
  if (std::isfinite(pitch) && pitch >= AudioClip::kMinPitch && pitch <= AudioClip::kMaxPitch) return pitch;
  // A pitch of 8 plays at 4, 0 at 0.1 and NaN at 1; the public field keeps what was set.
  float used = std::isfinite(pitch) ? std::fmin(std::fmax(pitch, AudioClip::kMinPitch), AudioClip::kMaxPitch) : 1.0f;
  if (!warnedPitch_)
    LogWarning("audio source on \"" + gameObject().Path() + "\": pitch " + std::to_string(pitch) +
               " is outside " + std::to_string(AudioClip::kMinPitch) + ".." + std::to_string(AudioClip::kMaxPitch) +
               "; playing at " + std::to_string(used));
  warnedPitch_ = true;
  return used;
}

void AudioSource::Play() {
  if (!CanPlay(clip, "Play")) return;
  auto& sys = Runtime::Current().GetSystem<AudioSystem>();
  // The old sound ends first so its channel can be reused. If it has already finished, its id is
  // not found and nothing happens.
  if (main_) sys.Stop(main_);
  main_ = sys.Start(*this, clip, UsablePitch(), 1.0f, loop, false);
}

void AudioSource::Stop() {
  main_ = 0;
  if (auto* sys = ExistingSystem()) sys->StopAllOf(*this);
}

void AudioSource::PlayOneShot(const AudioClip& oneShot, float volumeScale) {
  if (!CanPlay(oneShot, "PlayOneShot")) return;
  if (!std::isfinite(volumeScale) || volumeScale < 0) {
    LogWarning("audio source on \"" + gameObject().Path() + "\": one-shot volume scale " +
               std::to_string(volumeScale) + " taken as 0");
    // The one-shot still starts, silent, and counts as playing until its clip runs out. Scales
    // above 1 are let through.
    volumeScale = 0;
  }
  Runtime::Current().GetSystem<AudioSystem>().Start(*this, oneShot, UsablePitch(), volumeScale, false, true);
}

bool AudioSource::isPlaying() const {
  auto* sys = ExistingSystem();
  return sys && sys->CountOf(*this, false) > 0;
}

int AudioSource::oneShotCount() const {
  auto* sys = ExistingSystem();
  return sys ? sys->CountOf(*this, true) : 0;
}

void AudioSource::OnEnable() {
  // The clip test keeps a source with none set from logging a warning when it is enabled.
  if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() { Stop(); }

}  // namespace engine
