/*
 * Clips are thin handles: making one and looking up pitched samples are passed on to the current
 * runtime's AudioSystem, while the PCM and its variants sit in one AudioClipData shared by copies
 * of the handle. The data owns its chunks, so the last handle to go frees them. The codec writes a
 * clip as its name and reads it back by loading that name.
 */
#include "engine/audio/audio_clip.hpp"

#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_system.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"

namespace engine {

AudioClipData::~AudioClipData() {
  // Safe after the mixer has closed too: a chunk over our own buffer only frees itself.
  for (auto& [key, v] : variants)
    if (v.chunk) Mix_FreeChunk(v.chunk);
}

AudioClip AudioClip::Load(const std::string& name, std::string* error) {
  return Runtime::Current().GetSystem<AudioSystem>().LoadClip(name, error);
}

AudioClip AudioClip::FromSamples(std::string name, std::vector<int16_t> samples) {
  return Runtime::Current().GetSystem<AudioSystem>().MakeClip(std::move(name), std::move(samples));
}

const std::string& AudioClip::name() const {
  static const std::string none;
  return data_ ? data_->name : none;
}

long long AudioClip::frames() const {
  if (!data_) return 0;
  auto it = data_->variants.find(1000);
  return it == data_->variants.end() ? 0 : static_cast<long long>(it->second.samples.size()) / kChannels;
}

const std::vector<int16_t>& AudioClip::Samples(float pitch) const {
  static const std::vector<int16_t> none;
  if (!data_) return none;
  return Runtime::Current().GetSystem<AudioSystem>().Variant(*data_, pitch);
}

// Rounding to thousandths lets close pitches share one variant: 1.5 gives 1500, 1.0004 gives 1000,
// 9 is clamped to 4000 and NaN counts as 1000.
int AudioClip::PitchKey(float pitch) {
  if (!std::isfinite(pitch)) pitch = 1;
  return static_cast<int>(std::lround(std::clamp(pitch, kMinPitch, kMaxPitch) * 1000.0f));
}

void FieldCodec<AudioClip>::Read(const Json& j, AudioClip& v, ReadContext&) {
  if (j.is_null()) {
    v = AudioClip{};
    return;
  }
  if (!j.is_string()) ThrowExpected("a sound asset name", j);
  std::string error;
  // Passing an error string keeps the loader from logging, so the reason travels only in the
  // FieldError.
  v = AudioClip::Load(j.get<std::string>(), &error);
  if (!v) throw FieldError(error);
}

Json FieldCodec<AudioClip>::Write(const AudioClip& v, WriteContext&) {
  return v ? Json(v.name()) : Json(nullptr);
}

}  // namespace engine
