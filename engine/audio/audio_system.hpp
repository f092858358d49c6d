#pragma once
// The audio service: owns the output device (SDL_mixer), the clip cache, every sound
// playing and the master volume. Made on first use by Runtime::GetSystem.
//
// Output is the mixer on the real device, or silent: when the runtime is headless, when
// SDL's audio driver is "dummy", or when the device cannot be opened. Silent output
// keeps the same books (what plays, on which source, at which pitch and volume, for how
// long), so game code and tests see the same behaviour with or without a sound card.
//
// Sounds run on real time: a time scale of 0 (the pause) does not hold them.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.hpp"
#include "engine/core/ref.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

class AudioSource;

// One sound being played, as the query functions report it.
struct PlayingSound {
  std::string clip;
  Ref<AudioSource> source;
  std::string object;          // name of the source's object
  float pitch = 1;
  float volume = 1;            // source volume x volume scale; 0 while the source is muted
  bool oneShot = false;
  bool loop = false;
  long long sampleCount = 0;   // frames of what plays: the clip resampled for the pitch
  double elapsed = 0;          // real seconds played so far
  int channel = -1;
};

class AudioSystem : public System {
 public:
  // Enough mixer channels for a busy moment; more are added when they run out.
  static constexpr int kInitialChannels = 64;
  static constexpr int kMaxChannels = 256;

  explicit AudioSystem(Runtime& rt);
  ~AudioSystem() override;

  // Opens the output again: through the mixer when `device`, else silent. Here SDL's
  // dummy driver counts as a device, and stands in when no real one opens, so that
  // tests can drive the mixer itself. Sounds playing are stopped.
  void Reopen(bool device);
  bool silent() const { return !playsThroughMixer_; }
  int channelCount() const { return channelCount_; }

  float masterVolume() const { return masterVolume_; }
  void SetMasterVolume(float volume);

  AudioClip LoadClip(const std::string& name, std::string* error);
  // A clip of decoded samples, with the variants for the project's prepared pitches made
  // now: a pitched sound is then never resampled on the frame that plays it.
  AudioClip MakeClip(std::string name, std::vector<int16_t> samples);
  // The pitches the project settings prepare for a clip: "audio": {"preparedPitches":
  // [...]} for every clip, or {"clip name": [...], ...} for the clips named.
  const std::vector<float>& PreparedPitches(const std::string& clip);
  void ProjectChanged() override { pitchesRead_ = false; }
  // The decoded clip resampled for a pitch, cached per clip and pitch.
  const std::vector<int16_t>& Variant(AudioClipData& clip, float pitch);

  // ---- sounds (used by AudioSource) ----
  // Starts a sound; returns its id (0 when it could not start).
  uint64_t Start(AudioSource& source, const AudioClip& clip, float pitch, float volumeScale,
                 bool loop, bool oneShot);
  void Stop(uint64_t id);
  void StopAllOf(const AudioSource& source);
  bool IsPlaying(uint64_t id) const { return voices_.count(id) != 0; }
  int CountOf(const AudioSource& source, bool oneShotsOnly) const;

  // ---- queries ----
  std::vector<PlayingSound> Playing() const;
  int oneShotCount() const;
  int mixerChannelsPlaying() const;  // as SDL_mixer sees it (0 when silent)

  void FrameBegin() override;
  void Dump(const Object& o, nlohmann::json& out) const override;

 private:
  struct Voice {
    uint64_t id = 0;
    Ref<AudioSource> source;
    AudioClip clip;
    float pitch = 1;
    float volumeScale = 1;
    bool loop = false;
    bool oneShot = false;
    long long frames = 0;
    double elapsed = 0;
    int channel = -1;
    int appliedVolume = -1;  // mixer volume last set on the channel (0..128)
  };

  void Open(bool wantDevice, bool dummyCounts);
  void Close();
  bool OpenMixer(bool dummyDriver);
  int FreeChannel();
  float VolumeOf(const Voice& v) const;
  void ApplyVolume(Voice& v);
  void EndVoice(std::map<uint64_t, Voice>::iterator it);
  PlayingSound Describe(const Voice& v) const;

  bool mixerOpen_ = false;
  bool playsThroughMixer_ = false;
  bool initedSdlAudio_ = false;
  int channelCount_ = kInitialChannels;
  float masterVolume_ = 1.0f;
  bool warnedFull_ = false;
  uint64_t nextId_ = 1;
  std::map<uint64_t, Voice> voices_;       // by id: start order
  std::map<std::string, AudioClip> clips_;  // by asset name
  std::map<std::string, std::string> failed_;  // asset name -> why it did not load
  std::vector<float> allClipPitches_;
  std::map<std::string, std::vector<float>> clipPitches_;
  bool pitchesRead_ = false;
};

// Static access for game code.
class Audio {
 public:
  // The global volume over every sound, 0 to 1 (values outside are clamped).
  static float masterVolume();
  static void SetMasterVolume(float volume);
  // True when nothing reaches a speaker (headless, dummy driver, no device).
  static bool silent();
  static std::vector<PlayingSound> Playing();
};

}  // namespace engine
