#pragma once
// A sound clip: decoded PCM, shared by every source that plays it. Clips are loaded by
// asset name from assets/sounds ("shot" finds sounds/shot.wav, then sounds/shot.ogg; a
// name with a slash is a path under assets/) and cached by the audio system.
//
// All clips are held in one format (44100 Hz, signed 16-bit, stereo interleaved), the
// one the mixer is opened with, so a chunk never needs converting at play time. The
// mixer has no pitch control: a pitched sound is the clip resampled, made once per
// clip and pitch and kept.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflect.hpp"

struct Mix_Chunk;

namespace engine {

class AudioSystem;

struct AudioClipData {
  AudioClipData() = default;
  AudioClipData(const AudioClipData&) = delete;
  AudioClipData& operator=(const AudioClipData&) = delete;
  ~AudioClipData();
  struct Variant {
    std::vector<int16_t> samples;  // interleaved stereo
    Mix_Chunk* chunk = nullptr;    // made when first played through the mixer
  };
  std::string name;
  // Keyed by pitch in thousandths; 1000 holds the clip as decoded.
  std::map<int, Variant> variants;
};

class AudioClip {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr int kChannels = 2;
  // Pitches sources accept; outside it a sound would be near endless or inaudible.
  static constexpr float kMinPitch = 0.1f;
  static constexpr float kMaxPitch = 4.0f;

  AudioClip() = default;
  explicit AudioClip(std::shared_ptr<AudioClipData> data) : data_(std::move(data)) {}

  // An invalid clip (and the reason in *error, or a log line without it) when the file
  // is missing or cannot be decoded.
  static AudioClip Load(const std::string& name, std::string* error = nullptr);
  // A clip from samples already in the clip format (interleaved stereo at kSampleRate).
  static AudioClip FromSamples(std::string name, std::vector<int16_t> samples);

  bool Valid() const { return data_ != nullptr; }
  explicit operator bool() const { return Valid(); }
  const std::string& name() const;
  // Sample frames (one per channel pair) and length in seconds, as decoded.
  long long frames() const;
  double length() const { return static_cast<double>(frames()) / kSampleRate; }

  // The clip resampled for a pitch (made on first use, then cached). Pitch is clamped to
  // the range sources accept.
  const std::vector<int16_t>& Samples(float pitch = 1.0f) const;
  long long FramesAt(float pitch) const { return static_cast<long long>(Samples(pitch).size()) / kChannels; }

  AudioClipData* data() const { return data_.get(); }
  friend bool operator==(const AudioClip& a, const AudioClip& b) { return a.data_ == b.data_; }

  static int PitchKey(float pitch);

 private:
  std::shared_ptr<AudioClipData> data_;
};

// Clips in scene files are named by asset name; null is none.
template <>
struct FieldCodec<AudioClip> {
  static void Read(const Json& j, AudioClip& v, ReadContext&);
  static Json Write(const AudioClip& v, WriteContext&);
};

}  // namespace engine
