/*
 * Loads clips, resamples them for pitch and keeps a voice for each sound in progress. A name goes
 * through LoadClip, a decoder and MakeClip into the cache; Start then picks a channel, fetches the
 * pitched variant and records a voice, which FrameBegin updates until it ends. With
 * playsThroughMixer_ set, SDL_mixer plays the sound and decides when it is over; otherwise voices
 * are only timed by the clock, so the queries answer either way. An open mixer does not imply that
 * flag, since it may be open just to decode an OGG.
 */
#include "engine/audio/audio_system.hpp"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/resample.hpp"
#include "engine/core/log.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/core/project_settings.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"

namespace engine {

RICO_SERVICE(AudioSystem)

namespace {

constexpr int kChunkFrames = 1024;  // ~23 ms of latency at 44.1 kHz

// Parts are compared whole, so "a..b" passes while "a/../b" is refused even though it would stay
// inside the assets.
bool SafeRelative(const std::string& name) {
  if (name.empty() || name[0] == '/') return false;
  for (const auto& part : std::filesystem::path(name))
    if (part == "..") return false;
  return true;
}

// Converts whatever SDL decoded into the clip format. (SDL_AudioCVT, not an audio
// stream: a stream's resampler keeps back the last block of a short clip.)
bool ConvertToClipFormat(const Uint8* data, Uint32 bytes, const SDL_AudioSpec& wav, std::vector<int16_t>& out,
                         std::string& error) {
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, wav.format, wav.channels, wav.freq, AUDIO_S16SYS, AudioClip::kChannels,
                        AudioClip::kSampleRate) < 0) {
    error = std::string("unsupported sample format: ") + SDL_GetError();
    return false;
  }
  // SDL converts in place, so the buffer must hold the largest intermediate result, len_mult times
  // the input. For instance, 500 mono 16-bit frames at 22050 Hz are 1000 bytes and grow to about
  // 1000 stereo frames, or 4000 bytes.
  std::vector<Uint8> buf(static_cast<size_t>(bytes) * static_cast<size_t>(cvt.len_mult) + 64);
  std::memcpy(buf.data(), data, bytes);
  cvt.buf = buf.data();
  cvt.len = static_cast<int>(bytes);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    error = std::string("could not convert the samples: ") + SDL_GetError();
    return false;
  }
  // len_cvt is filled in only by a conversion; when none was needed the input size stands.
  size_t outBytes = cvt.needed ? static_cast<size_t>(cvt.len_cvt) : bytes;
  out.resize(outBytes / sizeof(int16_t));
  std::memcpy(out.data(), buf.data(), out.size() * sizeof(int16_t));
  return true;
}

bool DecodeWav(const std::filesystem::path& file, std::vector<int16_t>& out, std::string& error) {
  SDL_AudioSpec wav;
  Uint8* buf = nullptr;
  Uint32 len = 0;
  SDL_RWops* rw = SDL_RWFromFile(file.string().c_str(), "rb");
  // The 1 makes SDL close the file handle itself, on failure too, so no path here has to.
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &wav, &buf, &len)) {
    error = std::string("not a readable WAV file (") + SDL_GetError() + ")";
    return false;
  }
  bool ok = ConvertToClipFormat(buf, len, wav, out, error);
  SDL_FreeWAV(buf);
  return ok;
}

// OGG decoding is SDL_mixer's; it needs the mixer open, in the clip format.
bool DecodeWithMixer(const std::filesystem::path& file, std::vector<int16_t>& out, std::string& error) {
  Mix_Chunk* chunk = Mix_LoadWAV(file.string().c_str());
  if (!chunk) {
    error = std::string("could not decode (") + Mix_GetError() + ")";
    return false;
  }
  // Mix_LoadWAV has already converted to the format the mixer was opened with, so the bytes can be
  // copied as they are. alen counts bytes: 4000 of them are 2000 samples, or 1000 stereo frames.
  out.resize(chunk->alen / sizeof(int16_t));
  std::memcpy(out.data(), chunk->abuf, out.size() * sizeof(int16_t));
  Mix_FreeChunk(chunk);
  return true;
}

}  // namespace

AudioSystem::AudioSystem(Runtime& rt) { Open(!rt.headless(), false); }

// Clip data may outlive us in handles held elsewhere; their chunks free themselves.
AudioSystem::~AudioSystem() { Close(); }

// Cached clips survive this, as Close drops only voices and the mixer. The true lets the dummy
// driver count as real playback.
void AudioSystem::Reopen(bool device) {
  Close();
  Open(device, true);
}

// Opens SDL audio if nobody has, then the mixer on top. initedSdlAudio_ records whether this class
// started the subsystem, so that it shuts down only what it started. Failures on the dummy driver
// are not logged here; the caller decides what they mean.
bool AudioSystem::OpenMixer(bool dummyDriver) {
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0) {
    if (dummyDriver) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
    // The hint is needed only during the init above; left set, it would steer later audio inits to
    // the dummy driver as well.
    if (dummyDriver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (rc != 0) {
      if (!dummyDriver) LogWarning(std::string("no audio device (") + SDL_GetError() + "): sounds are silent");
      return false;
    }
    initedSdlAudio_ = true;
  } else if (dummyDriver) {
    // Someone else opened SDL audio on a real driver: do not take the sound card only
    // to decode.
    const char* drv = SDL_GetCurrentAudioDriver();
    if (!drv || std::strcmp(drv, "dummy") != 0) return false;
  }
  // The final 0 allows no format changes: SDL converts for the hardware behind the mixer, which
  // keeps working in the clip format that the raw chunks rely on.
  if (Mix_OpenAudioDevice(AudioClip::kSampleRate, AUDIO_S16SYS, AudioClip::kChannels, kChunkFrames, nullptr, 0) != 0) {
    if (!dummyDriver) LogWarning(std::string("could not open the audio device (") + Mix_GetError() + "): sounds are silent");
    if (initedSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initedSdlAudio_ = false;
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  if (int got = Mix_AllocateChannels(channelCount_); got < channelCount_)
    LogWarning("the mixer gave " + std::to_string(got) + " of " + std::to_string(channelCount_) +
               " channels: fewer sounds play at once");
  // A new mixer knows nothing of the volume set earlier, perhaps while none was open, so it is
  // applied again.
  Mix_MasterVolume(static_cast<int>(std::lround(masterVolume_ * MIX_MAX_VOLUME)));
  mixerOpen_ = true;
  return true;
}

// With wantDevice false nothing is opened. A real driver gives playback; the dummy one, chosen
// through SDL_AUDIODRIVER, gives it only with dummyCounts, and otherwise the mixer stays open
// while voices run on the clock.
void AudioSystem::Open(bool wantDevice, bool dummyCounts) {
  channelCount_ = kInitialChannels;
  playsThroughMixer_ = false;
  if (wantDevice) {
    const char* env = SDL_getenv("SDL_AUDIODRIVER");
    if (OpenMixer(env && std::strcmp(env, "dummy") == 0)) {
      // The dummy driver reaches no speaker: silent books, unless a test asked for it.
      const char* drv = SDL_GetCurrentAudioDriver();
      playsThroughMixer_ = dummyCounts || (drv && std::strcmp(drv, "dummy") != 0);
      return;
    }
  }
  // A test that asked for the mixer gets it on the dummy driver when no device opens.
  // Otherwise silent: the mixer is opened on the dummy driver only to decode an OGG.
  if (wantDevice && dummyCounts) playsThroughMixer_ = OpenMixer(true);
}

void AudioSystem::Close() {
  // This has to come before the flags are cleared, because EndVoice halts channels only while
  // playsThroughMixer_ is set. The iterator moves on before its element is erased.
  for (auto it = voices_.begin(); it != voices_.end();) EndVoice(it++);
  if (mixerOpen_) {
    Mix_HaltChannel(-1);
    // Chunks only point into our buffers in the one clip format: they stay usable.
    Mix_CloseAudio();
    Mix_Quit();
    mixerOpen_ = false;
  }
  if (initedSdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  initedSdlAudio_ = false;
  playsThroughMixer_ = false;
}

void AudioSystem::SetMasterVolume(float volume) {
  if (!std::isfinite(volume)) {
    LogWarning("master volume " + std::to_string(volume) + " is not a number; kept at " + std::to_string(masterVolume_));
    return;
  }
  // Kept exactly as given (within 0..1): a fade that steps it down compares against it.
  masterVolume_ = std::clamp(volume, 0.0f, 1.0f);
  // The mixer works in whole steps up to 128, so 0.5 becomes 64 and 0.503 does too; the exact
  // value stays in masterVolume_.
  if (mixerOpen_) Mix_MasterVolume(static_cast<int>(std::lround(masterVolume_ * MIX_MAX_VOLUME)));
}

// ---------------------------------------------------------------- clips

AudioClip AudioSystem::LoadClip(const std::string& name, std::string* error) {
  auto report = [&](const std::string& why) {
    if (error) *error = why;
    else LogError(why);
    return AudioClip{};
  };
  // Successes and failures are both remembered by the name as given. A missing sound is therefore
  // not searched for on disk again, and "shot" and "shot.wav" are cached as separate clips.
  if (auto it = clips_.find(name); it != clips_.end()) return it->second;
  if (auto it = failed_.find(name); it != failed_.end()) return report(it->second);
  if (!SafeRelative(name)) return report("sound name \"" + name + "\" is not a relative asset name");

  const auto& assets = runtime().assetsDir();
  std::vector<std::filesystem::path> candidates;
  std::string base = name.find('/') != std::string::npos ? name : "sounds/" + name;
  // A dot counts as an extension: "shot.v2" is looked up exactly as sounds/shot.v2, with no .wav
  // or .ogg added.
  if (std::filesystem::path(name).has_extension()) {
    candidates.push_back(assets / base);
  } else {
    candidates.push_back(assets / (base + ".wav"));
    candidates.push_back(assets / (base + ".ogg"));
  }
  for (const auto& file : candidates) {
    if (!std::filesystem::exists(file)) continue;
    std::vector<int16_t> samples;
    std::string why;
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    bool ok = false;
    if (ext == ".wav") {
      ok = DecodeWav(file, samples, why);
    } else if (!mixerOpen_ && !OpenMixer(true)) {
      why = "no audio mixer to decode it";
    } else {
      ok = DecodeWithMixer(file, samples, why);
    }
    if (!ok) {
      // The first file that exists decides: a broken shot.wav is reported, and shot.ogg is not
      // tried in its place.
      failed_[name] = file.string() + ": " + why;
      return report(failed_[name]);
    }
    AudioClip clip = MakeClip(name, std::move(samples));
    clips_[name] = clip;
    return clip;
  }
  failed_[name] = "sound \"" + name + "\" not found (looked for " + candidates.front().string() + ")";
  return report(failed_[name]);
}

AudioClip AudioSystem::MakeClip(std::string name, std::vector<int16_t> samples) {
  // A trailing half frame is dropped so that left and right stay paired: 7 samples become 6, which
  // is 3 frames.
  samples.resize(samples.size() - samples.size() % AudioClip::kChannels);
  auto data = std::make_shared<AudioClipData>();
  data->name = std::move(name);
  data->variants[1000].samples = std::move(samples);
  // Resampling the listed pitches now spares the first play at each of them that work. The 1000
  // entry must already be filled, as Variant resamples from it.
  for (float pitch : PreparedPitches(data->name)) Variant(*data, pitch);
  return AudioClip(std::move(data));
}

namespace {
// A list of pitches from the settings; a bad entry is skipped with a line.
std::vector<float> ReadPitchList(const nlohmann::json& list, const std::string& where) {
  std::vector<float> out;
  if (!list.is_array()) {
    LogError(where + " must be a list of pitches; none prepared");
    return out;
  }
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& v = list[i];
    // get would throw on a string or null, so those take 0 and the test below rejects them. From
    // [0.5, "x", 9] only 0.5 is kept, with a log line for each of the others.
    double p = v.is_number() ? v.template get<double>() : 0.0;
    if (!v.is_number() || !std::isfinite(p) || p < AudioClip::kMinPitch || p > AudioClip::kMaxPitch) {
      LogError(where + "[" + std::to_string(i) + "]: " + v.dump() + " is not a pitch from " +
               std::to_string(AudioClip::kMinPitch) + " to " + std::to_string(AudioClip::kMaxPitch) + "; skipped");
      continue;
    }
    out.push_back(static_cast<float>(p));
  }
  return out;
}
}  // namespace

// The settings are parsed once, at the first clip made. A plain list applies to every clip; an
// object maps clip names to lists, and a clip it does not name then gets none.
const std::vector<float>& AudioSystem::PreparedPitches(const std::string& clip) {
  static const std::vector<float> kNone;
  if (!pitchesRead_) {
    pitchesRead_ = true;
    allClipPitches_.clear();
    clipPitches_.clear();
    const auto& raw = runtime().project().raw();
    auto audio = raw.find("audio");
    auto list = audio != raw.end() && audio->is_object() ? audio->find("preparedPitches") : raw.end();
    // The object test is repeated because list comes from audio only in that case, and the JSON
    // library throws when iterators of different containers are compared.
    if (audio != raw.end() && audio->is_object() && list != audio->end()) {
      const std::string where = "project settings: audio.preparedPitches";
      if (list->is_object()) {
        for (auto it = list->begin(); it != list->end(); ++it)
          clipPitches_[it.key()] = ReadPitchList(it.value(), where + "." + it.key());
      } else {
        allClipPitches_ = ReadPitchList(*list, where);
      }
    }
  }
  auto it = clipPitches_.find(clip);
  if (it != clipPitches_.end()) return it->second;
  return clipPitches_.empty() ? allClipPitches_ : kNone;
}

// The returned reference stays valid as more pitches are added, since a std::map does not move its
// entries. The samples must not be changed afterwards: a chunk may point straight into them.
const std::vector<int16_t>& AudioSystem::Variant(AudioClipData& clip, float pitch) {
  int key = AudioClip::PitchKey(pitch);
  auto it = clip.variants.find(key);
  if (it != clip.variants.end()) return it->second.samples;
  const auto& original = clip.variants[1000].samples;
  // The rounded key is used rather than the raw pitch, so the result does not depend on which
  // caller came first. The entry is added only once this has succeeded.
  auto resampled = Resample(original, AudioClip::kChannels, key / 1000.0);
  auto& v = clip.variants[key];
  v.samples = std::move(resampled);
  return v.samples;
}

// ---------------------------------------------------------------- sounds

int AudioSystem::FreeChannel() {
  std::vector<bool> used(static_cast<size_t>(channelCount_), false);
  for (auto& [id, v] : voices_)
    if (v.channel >= 0 && v.channel < channelCount_) used[v.channel] = true;
  for (int c = 0; c < channelCount_; ++c)
    if (!used[c] && !(playsThroughMixer_ && Mix_Playing(c))) return c;
  if (channelCount_ < kMaxChannels) {
    // The old count is the index of the first new channel: if 8 were in use, the count becomes 16
    // and channel 8 is returned.
    int first = channelCount_;
    channelCount_ = std::min(channelCount_ * 2, kMaxChannels);
    if (mixerOpen_) Mix_AllocateChannels(channelCount_);
    return first;
  }
  // Every channel busy: the oldest one-shot gives way (a loop would fall silent for good).
  for (auto it = voices_.begin(); it != voices_.end(); ++it) {
    if (!it->second.oneShot) continue;
    if (!warnedFull_)
      LogWarning("more than " + std::to_string(kMaxChannels) + " sounds at once: the oldest one-shots are cut");
    warnedFull_ = true;
    int c = it->second.channel;
    EndVoice(it);
    return c;
  }
  return -1;
}

// Master volume is not included, because the mixer applies that itself. The result can exceed 1
// when volumeScale does; ApplyVolume clamps it.
float AudioSystem::VolumeOf(const Voice& v) const {
  AudioSource* s = v.source.get();
  if (!s || s->mute) return 0;
  float vol = std::isfinite(s->volume) ? std::clamp(s->volume, 0.0f, 1.0f) : 0.0f;
  return vol * v.volumeScale;
}

void AudioSystem::ApplyVolume(Voice& v) {
  int vol = static_cast<int>(std::lround(std::clamp(VolumeOf(v), 0.0f, 1.0f) * MIX_MAX_VOLUME));
  // FrameBegin comes here every frame for each live voice, so an unchanged step is not sent again.
  // Volume 0.8 at scale 0.5 is 0.4, which rounds to step 51.
  if (vol == v.appliedVolume) return;
  v.appliedVolume = vol;
  if (playsThroughMixer_) Mix_Volume(v.channel, vol);
}

// Returns the new voice's id, or 0 when nothing was started. The voice is stored only after the
// mixer has accepted the sound, so a failed start leaves no entry behind.
uint64_t AudioSystem::Start(AudioSource& source, const AudioClip& clip, float pitch, float volumeScale, bool loop,
                            bool oneShot) {
  if (!clip) return 0;
  int channel = FreeChannel();
  if (channel < 0) {
    LogWarning("no mixer channel free for \"" + clip.name() + "\"; not played");
    return 0;
  }
  int key = AudioClip::PitchKey(pitch);
  const auto& samples = Variant(*clip.data(), pitch);
  Voice v;
  v.id = nextId_++;
  v.source = Ref<AudioSource>(&source);
  // Holding the clip handle keeps the samples and chunk alive while they sound, even if the source
  // is given another clip.
  v.clip = clip;
  v.pitch = key / 1000.0f;
  v.volumeScale = volumeScale;
  v.loop = loop;
  v.oneShot = oneShot;
  v.frames = static_cast<long long>(samples.size()) / AudioClip::kChannels;
  v.channel = channel;
  if (v.frames == 0) return 0;  // an empty clip sounds for no time at all
  if (playsThroughMixer_) {
    auto& variant = clip.data()->variants[key];
    if (!variant.chunk)
      variant.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(variant.samples.data()),
                                        static_cast<Uint32>(variant.samples.size() * sizeof(int16_t)));
    if (!variant.chunk) {
      LogWarning("could not prepare \"" + clip.name() + "\" for the mixer: " + Mix_GetError());
      return 0;
    }
    // Set before playing, so the sound does not begin at the level the channel's previous user
    // left.
    ApplyVolume(v);
    if (Mix_PlayChannel(channel, variant.chunk, loop ? -1 : 0) < 0) {
      LogWarning("could not play \"" + clip.name() + "\": " + Mix_GetError());
      return 0;
    }
  } else {
    ApplyVolume(v);
  }
  uint64_t id = v.id;
  voices_.emplace(id, std::move(v));
  return id;
}

void AudioSystem::EndVoice(std::map<uint64_t, Voice>::iterator it) {
  // The channel is halted before the erase, which may drop the last handle to the clip and free
  // the chunk being played.
  if (playsThroughMixer_ && it->second.channel >= 0) Mix_HaltChannel(it->second.channel);
  voices_.erase(it);
}

void AudioSystem::Stop(uint64_t id) {
  auto it = voices_.find(id);
  if (it != voices_.end()) EndVoice(it);
}

void AudioSystem::StopAllOf(const AudioSource& source) {
  for (auto it = voices_.begin(); it != voices_.end();) {
    // EndVoice erases the element, so the next position has to be taken beforehand.
    auto next = std::next(it);
    // Voices whose source no longer exists are cleared out along the way, whichever source was
    // asked for.
    if (it->second.source.get() == &source || !it->second.source) EndVoice(it);
    it = next;
  }
}

int AudioSystem::CountOf(const AudioSource& source, bool oneShotsOnly) const {
  int n = 0;
  for (auto& [id, v] : voices_)
    if (v.source.get() == &source && (!oneShotsOnly || v.oneShot)) ++n;
  return n;
}

void AudioSystem::FrameBegin() {
  double dt = Time::unscaledDeltaTime();
  for (auto it = voices_.begin(); it != voices_.end();) {
    auto next = std::next(it);
    Voice& v = it->second;
    // Unscaled time is used because sounds do not slow down or stop with the game's time scale.
    v.elapsed += dt;
    bool done;
    if (!v.source) {
      done = true;  // its source went without saying goodbye
    } else if (playsThroughMixer_) {
      done = !Mix_Playing(v.channel);
    } else {
      // A frame of slack absorbs float frame times summing a hair short.
      done = !v.loop && v.elapsed * AudioClip::kSampleRate >= static_cast<double>(v.frames) - 1;
    }
    if (done) {
      EndVoice(it);
    } else {
      ApplyVolume(v);
    }
    it = next;
  }
}

// ---------------------------------------------------------------- queries

PlayingSound AudioSystem::Describe(const Voice& v) const {
  PlayingSound p;
  p.clip = v.clip.name();
  p.source = v.source;
  if (v.source) p.object = v.source->gameObject().name();
  p.pitch = v.pitch;
  p.volume = VolumeOf(v);
  p.oneShot = v.oneShot;
  p.loop = v.loop;
  p.sampleCount = v.frames;
  p.elapsed = v.elapsed;
  p.channel = v.channel;
  return p;
}

std::vector<PlayingSound> AudioSystem::Playing() const {
  std::vector<PlayingSound> out;
  // Sounds come out in the order they were started, since the map is sorted by id.
  for (auto& [id, v] : voices_) out.push_back(Describe(v));
  return out;
}

int AudioSystem::oneShotCount() const {
  int n = 0;
  for (auto& [id, v] : voices_) n += v.oneShot ? 1 : 0;
  return n;
}

// Asks the mixer about all its channels instead of counting voices, so without mixer playback it
// gives 0 even while clock-timed voices are live.
int AudioSystem::mixerChannelsPlaying() const { return playsThroughMixer_ ? Mix_Playing(-1) : 0; }

void AudioSystem::Dump(const Object& o, nlohmann::json& out) const {
  auto* src = o.GetComponent<AudioSource>();
  // Objects without a source get no "audio" entry; one with a silent source gets an empty sounds
  // list.
  if (!src) return;
  nlohmann::json sounds = nlohmann::json::array();
  for (auto& [id, v] : voices_) {
    if (v.source.get() != src) continue;
    sounds.push_back({{"clip", v.clip.name()}, {"pitch", v.pitch}, {"volume", VolumeOf(v)}, {"oneShot", v.oneShot}});
  }
  out["audio"] = {{"sounds", sounds}, {"masterVolume", masterVolume_}};
}

// ---------------------------------------------------------------- static access

float Audio::masterVolume() { return Runtime::Current().GetSystem<AudioSystem>().masterVolume(); }
void Audio::SetMasterVolume(float volume) { Runtime::Current().GetSystem<AudioSystem>().SetMasterVolume(volume); }
bool Audio::silent() { return Runtime::Current().GetSystem<AudioSystem>().silent(); }
std::vector<PlayingSound> Audio::Playing() { return Runtime::Current().GetSystem<AudioSystem>().Playing(); }

}  // namespace engine
