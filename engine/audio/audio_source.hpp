#pragma once
// A sound emitter on an object: one clip of its own (Play / Stop, optionally looping)
// plus any number of one-shots laid over it (PlayOneShot), all at the source's pitch
// and volume as they are when the sound starts. Volume and mute also follow changes
// while a sound plays; pitch does not (the pitched sound is a resampled copy).
//
// Stop, disabling the component or switching its object off ends every sound of the
// source, one-shots included. isPlaying is true while any of them sounds.

#include <cstdint>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/reflect.hpp"

namespace engine {

class AudioSource : public Behaviour {
  RICO_COMPONENT(AudioSource, Behaviour)
 public:
  AudioClip clip;
  bool loop = false;
  float pitch = 1;    // 1 is the clip's own pitch; 2 an octave up and twice as fast
  float volume = 1;   // 0 to 1
  bool mute = false;
  bool playOnAwake = false;  // plays `clip` each time the source becomes enabled

  // Plays `clip` from its start (restarting it if it already plays).
  void Play();
  // Ends every sound of this source.
  void Stop();
  // Plays a clip once over whatever the source is playing, at volume x volumeScale.
  void PlayOneShot(const AudioClip& oneShot, float volumeScale = 1.0f);

  bool isPlaying() const;
  // One-shots of this source sounding now.
  int oneShotCount() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Describe(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("loop", &AudioSource::loop)
        .Field("pitch", &AudioSource::pitch)
        .Field("volume", &AudioSource::volume)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Op("Play", &AudioSource::Play)
        .Op("Stop", &AudioSource::Stop);
  }

 private:
  bool CanPlay(const AudioClip& c, const char* what);
  float UsablePitch();

  uint64_t main_ = 0;  // the sound started by Play
  bool warnedNoClip_ = false;
  bool warnedDisabled_ = false;
  bool warnedPitch_ = false;
};

}  // namespace engine
