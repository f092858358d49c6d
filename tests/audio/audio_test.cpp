#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <set>
#include <thread>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/object.hpp"
#include "engine/core/time.hpp"
#include "support/test_runtime.hpp"

using engine::Audio;
using engine::AudioClip;
using engine::AudioSource;
using engine::AudioSystem;

namespace {

// A mono 16-bit PCM WAV of a sine, written the way any editor would save it.
void WriteSineWav(const std::filesystem::path& file, int rate, int frames, double hz, double amplitude = 0.5) {
  std::ofstream out(file, std::ios::binary);
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  uint32_t dataBytes = static_cast<uint32_t>(frames) * 2;
  out.write("RIFF", 4);
  u32(36 + dataBytes);
  out.write("WAVEfmt ", 8);
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(static_cast<uint32_t>(rate));
  u32(static_cast<uint32_t>(rate) * 2);
  u16(2);
  u16(16);
  out.write("data", 4);
  u32(dataBytes);
  for (int i = 0; i < frames; ++i) {
    double s = amplitude * std::sin(2 * M_PI * hz * i / rate);
    u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767))));
  }
}

// Frequency of the left channel from its upward zero crossings.
double MeasuredHz(const std::vector<int16_t>& stereo) {
  size_t frames = stereo.size() / 2;
  int crossings = 0;
  for (size_t i = 1; i < frames; ++i)
    if (stereo[(i - 1) * 2] < 0 && stereo[i * 2] >= 0) ++crossings;
  return crossings * static_cast<double>(AudioClip::kSampleRate) / static_cast<double>(frames);
}

class AudioTest : public testing_support::RuntimeTest {
 protected:
  static constexpr int kFrames = 4410;  // 0.1 s at 44.1 kHz
  void SetUp() override {
    RuntimeTest::SetUp();
    std::filesystem::create_directories(dataDir / "assets" / "sounds");
    WriteSineWav(Sound("sine.wav"), 44100, kFrames, 441);
    rt->SetAssetsDir(dataDir / "assets");
  }
  std::filesystem::path Sound(const std::string& name) { return dataDir / "assets" / "sounds" / name; }
  AudioSource* MakeSource(const std::string& name = "Speaker") {
    return rt->CreateObject(name)->AddComponent<AudioSource>();
  }
  AudioSystem& sys() { return rt->GetSystem<AudioSystem>(); }
  AudioClip sine() { return AudioClip::Load("sine"); }
};

TEST_F(AudioTest, ClipsLoadByNameConvertAndCache) {
  ASSERT_TRUE(Audio::silent());  // a test runtime is headless
  AudioClip clip = sine();
  ASSERT_TRUE(clip);
  EXPECT_EQ(clip.name(), "sine");
  EXPECT_EQ(clip.frames(), kFrames);
  const auto& s = clip.Samples();
  // Mono is spread to both channels at the file's own level.
  EXPECT_EQ(s[2 * 25], s[2 * 25 + 1]);
  EXPECT_NEAR(s[2 * 25], 0.5 * 32767, 40);  // a quarter period of 441 Hz: the peak
  EXPECT_EQ(AudioClip::Load("sine.wav").frames(), kFrames);
  EXPECT_TRUE(AudioClip::Load("sine") == clip);  // cached: the same clip

  // Another rate is converted to the clip rate, keeping its length and pitch.
  WriteSineWav(Sound("low.wav"), 22050, 2205, 441);
  AudioClip low = AudioClip::Load("low");
  ASSERT_TRUE(low);
  EXPECT_NEAR(static_cast<double>(low.frames()), kFrames, 64);
  EXPECT_NEAR(MeasuredHz(low.Samples()), 441, 12);
}

TEST_F(AudioTest, BadClipsAreReportedAndNotRetried) {
  std::ofstream(Sound("broken.wav")) << "not a wave file";
  struct Case {
    const char* name;
    const char* inError;
  };
  for (const Case& c : {Case{"missing", "sounds/missing.wav"}, Case{"broken", "broken.wav"},
                        Case{"../escape", "not a relative asset name"}}) {
    std::string error;
    EXPECT_FALSE(AudioClip::Load(c.name, &error)) << c.name;
    EXPECT_NE(error.find(c.inError), std::string::npos) << error;
  }
  // Without an error slot the reason is logged, once per attempt.
  testing_support::LogCapture log;
  EXPECT_FALSE(AudioClip::Load("missing"));
  EXPECT_EQ(log.lines.size(), 1u);

  // A source with no clip plays nothing and says so once.
  AudioSource* src = MakeSource();
  src->Play();
  src->PlayOneShot(AudioClip{});
  src->Play();
  EXPECT_FALSE(src->isPlaying());
  EXPECT_EQ(log.lines.size(), 2u);
}

TEST_F(AudioTest, PitchResamplesTheClip) {
  AudioClip clip = sine();
  struct Case {
    float pitch;
    long long frames;
  };
  for (const Case& c : {Case{1.0f, 4410}, Case{2.0f, 2205}, Case{0.5f, 8820}, Case{1.2f, 3675}, Case{1.25f, 3528}}) {
    const auto& s = clip.Samples(c.pitch);
    EXPECT_EQ(static_cast<long long>(s.size()) / 2, c.frames) << c.pitch;
    // Audible: the tone moves with the pitch (441 Hz x pitch).
    EXPECT_NEAR(MeasuredHz(s), 441 * c.pitch, 441 * c.pitch * 0.03) << c.pitch;
  }
  // Made once per clip and pitch.
  EXPECT_EQ(clip.Samples(2.0f).data(), clip.Samples(2.0f).data());

  // A sound started at a pitch plays the resampled copy and lasts accordingly.
  AudioSource* src = MakeSource();
  src->pitch = 2;
  src->PlayOneShot(clip);
  auto playing = Audio::Playing();
  ASSERT_EQ(playing.size(), 1u);
  EXPECT_EQ(playing[0].pitch, 2.0f);
  EXPECT_EQ(playing[0].sampleCount, 2205);
  Frames(3, 0.02);  // 0.06 s > 0.05 s
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, ProjectPitchesArePreparedWhenTheClipLoads) {
  // Sounds pitched in play (a hit in slow motion) must not be resampled on that frame.
  std::filesystem::create_directories(dataDir / "assets" / "config");
  std::ofstream(dataDir / "assets" / "config" / "project.json")
      << R"({"audio": {"preparedPitches": [1.5, "fast", 9, 0.5]}})";
  testing_support::LogCapture log;
  rt->SetAssetsDir(dataDir / "assets");
  AudioClip clip = sine();
  ASSERT_TRUE(clip);
  std::vector<int> made;
  for (const auto& [key, v] : clip.data()->variants) made.push_back(key);
  EXPECT_EQ(made, (std::vector<int>{500, 1000, 1500})) << "before anything played";
  const int16_t* prepared = clip.data()->variants[1500].samples.data();
  EXPECT_EQ(clip.Samples(1.5f).data(), prepared) << "playing uses the prepared copy";
  EXPECT_NEAR(MeasuredHz(clip.Samples(1.5f)), 441 * 1.5, 441 * 1.5 * 0.03);
  int bad = 0;
  for (const auto& l : log.lines) bad += l.find("preparedPitches[") != std::string::npos;
  EXPECT_EQ(bad, 2) << "the text and the pitch out of range, one line each";

  std::ofstream(dataDir / "assets" / "config" / "project.json") << R"({"audio": {"preparedPitches": 2}})";
  rt->SetAssetsDir(dataDir / "assets");
  WriteSineWav(Sound("other.wav"), 44100, kFrames, 441);
  AudioClip other = AudioClip::Load("other");
  ASSERT_TRUE(other);
  EXPECT_EQ(other.data()->variants.size(), 1u) << "a list that is not one prepares nothing";
  EXPECT_TRUE(log.Contains("must be a list of pitches"));

  // By clip name: only the clips named get copies (each copy costs memory).
  std::ofstream(dataDir / "assets" / "config" / "project.json")
      << R"({"audio": {"preparedPitches": {"hit": [0.5, 2], "quiet": "loud"}}})";
  rt->SetAssetsDir(dataDir / "assets");
  WriteSineWav(Sound("hit.wav"), 44100, kFrames, 441);
  WriteSineWav(Sound("plain.wav"), 44100, kFrames, 441);
  EXPECT_EQ(AudioClip::Load("hit").data()->variants.size(), 3u);
  EXPECT_EQ(AudioClip::Load("plain").data()->variants.size(), 1u);
  EXPECT_TRUE(log.Contains("audio.preparedPitches.quiet must be a list"));
}

TEST_F(AudioTest, OneShotsOverlapWithoutCuttingEachOtherOff) {
  AudioSource* src = MakeSource("SoundManager");
  AudioClip clip = sine();
  constexpr int kShots = 40;
  for (int i = 0; i < kShots; ++i) {
    src->pitch = (i % 2) ? 1.2f : 1.0f;  // a scream between shots retunes only itself
    src->PlayOneShot(clip, i % 2 ? 1.0f : 0.4f);
  }
  auto playing = Audio::Playing();
  ASSERT_EQ(playing.size(), static_cast<size_t>(kShots));
  std::set<int> channels;
  for (int i = 0; i < kShots; ++i) {
    EXPECT_TRUE(playing[i].oneShot);
    EXPECT_EQ(playing[i].object, "SoundManager");
    EXPECT_EQ(playing[i].source.get(), src);
    EXPECT_EQ(playing[i].pitch, (i % 2) ? 1.2f : 1.0f);
    EXPECT_FLOAT_EQ(playing[i].volume, (i % 2) ? 1.0f : 0.4f);
    EXPECT_EQ(playing[i].sampleCount, (i % 2) ? 3675 : 4410);
    channels.insert(playing[i].channel);
  }
  EXPECT_EQ(channels.size(), static_cast<size_t>(kShots));
  EXPECT_EQ(src->oneShotCount(), kShots);

  // A main clip started on top leaves them alone; restarting it replaces only itself.
  src->clip = clip;
  src->pitch = 1;
  src->Play();
  Frames(4, 0.02);  // 0.08 s: the pitched ones (0.083 s) and the plain ones still sound
  src->Play();
  EXPECT_EQ(src->oneShotCount(), kShots);
  EXPECT_EQ(Audio::Playing().size(), static_cast<size_t>(kShots + 1));
  Frames(1, 0.02);  // 0.1 s: every one-shot has played to its end
  EXPECT_EQ(src->oneShotCount(), 0);
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, SoundsRunOnRealTimeAndLoopUntilStopped) {
  engine::Time::SetTimeScale(0);  // the pause does not hold sounds
  AudioSource* once = MakeSource("Once");
  AudioSource* looped = MakeSource("Rain");
  once->clip = sine();
  looped->clip = sine();
  looped->loop = true;
  once->Play();
  looped->Play();
  Frames(4, 0.02);
  EXPECT_TRUE(once->isPlaying());
  Frames(1, 0.02);
  EXPECT_FALSE(once->isPlaying());
  Frames(20, 0.02);  // four times the clip's length
  ASSERT_TRUE(looped->isPlaying());
  EXPECT_TRUE(Audio::Playing()[0].loop);
  looped->Stop();
  EXPECT_FALSE(looped->isPlaying());
  EXPECT_TRUE(Audio::Playing().empty());
}

TEST_F(AudioTest, MasterVolumeIsKeptExactlyAndClamped) {
  EXPECT_EQ(Audio::masterVolume(), 1.0f);
  // A fade that steps the volume down compares against exactly what it stored.
  int steps = 0;
  while (Audio::masterVolume() > 0.5f && Audio::masterVolume() > 0) {
    Audio::SetMasterVolume(Audio::masterVolume() - 0.02f);
    ++steps;
  }
  EXPECT_EQ(steps, 26);
  EXPECT_NEAR(Audio::masterVolume(), 0.48f, 1e-5);

  testing_support::LogCapture log;
  struct Case {
    float in, out;
  };
  for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{-0.5f, 0}, Case{3, 1}, Case{0.25f, 0.25f}}) {
    Audio::SetMasterVolume(c.in);
    EXPECT_EQ(Audio::masterVolume(), c.out) << c.in;
  }
  EXPECT_TRUE(log.lines.empty());
  Audio::SetMasterVolume(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(Audio::masterVolume(), 0.25f);
  EXPECT_EQ(log.lines.size(), 1u);

  // Scene loads do not touch it.
  std::ofstream(dataDir / "empty.json") << R"({"objects": []})";
  ASSERT_FALSE(rt->LoadSceneNow((dataDir / "empty.json").string()).has_value());
  EXPECT_EQ(Audio::masterVolume(), 0.25f);
}

TEST_F(AudioTest, VolumeAndMuteFollowTheSourceWhilePlaying) {
  AudioSource* src = MakeSource();
  src->volume = 0.5f;
  src->clip = sine();
  src->loop = true;
  src->Play();
  src->PlayOneShot(sine(), 0.4f);
  auto vols = [] {
    std::vector<float> v;
    for (auto& p : Audio::Playing()) v.push_back(p.volume);
    return v;
  };
  EXPECT_EQ(vols(), (std::vector<float>{0.5f, 0.2f}));
  src->mute = true;
  Frames(1);
  EXPECT_EQ(vols(), (std::vector<float>{0.0f, 0.0f}));
  src->mute = false;
  src->volume = 2;  // clamped to full
  Frames(1);
  EXPECT_EQ(vols(), (std::vector<float>{1.0f, 0.4f}));
}

TEST_F(AudioTest, SwitchedOffOrDestroyedSourcesFallSilent) {
  AudioSource* a = MakeSource("A");
  AudioSource* b = MakeSource("B");
  for (AudioSource* s : {a, b}) {
    s->clip = sine();
    s->loop = true;
    s->Play();
    s->PlayOneShot(sine());
  }
  a->gameObject().SetActive(false);
  EXPECT_FALSE(a->isPlaying());
  ASSERT_EQ(Audio::Playing().size(), 2u);
  testing_support::LogCapture log;
  a->Play();  // refused while off, with a line
  EXPECT_FALSE(a->isPlaying());
  EXPECT_EQ(log.lines.size(), 1u);

  rt->Destroy(&b->gameObject());
  Frames(1);
  EXPECT_TRUE(Audio::Playing().empty());

  // Play on awake starts the clip each time the source comes on.
  a->playOnAwake = true;
  a->gameObject().SetActive(true);
  EXPECT_TRUE(a->isPlaying());
}

TEST_F(AudioTest, PitchOutsideTheRangeIsClampedWithOneLine) {
  AudioSource* src = MakeSource();
  testing_support::LogCapture log;
  struct Case {
    float pitch, used;
  };
  for (const Case& c : {Case{0, AudioClip::kMinPitch}, Case{-3, AudioClip::kMinPitch}, Case{100, AudioClip::kMaxPitch},
                        Case{std::numeric_limits<float>::infinity(), 1}}) {
    src->pitch = c.pitch;
    src->PlayOneShot(sine());
    EXPECT_FLOAT_EQ(Audio::Playing().back().pitch, c.used) << c.pitch;
  }
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(AudioTest, ScenesNameClipsByAsset) {
  std::ofstream(dataDir / "scene.json") << R"({"objects": [
    {"name": "Saw", "components": [{"type": "AudioSource", "clip": "sine", "loop": true, "volume": 0.5,
                                    "playOnAwake": true}]}]})";
  ASSERT_FALSE(rt->LoadSceneNow((dataDir / "scene.json").string()).has_value());
  auto* src = rt->FindFirst<AudioSource>();
  ASSERT_NE(src, nullptr);
  EXPECT_EQ(src->clip.name(), "sine");
  EXPECT_TRUE(src->isPlaying());

  std::ofstream(dataDir / "bad.json") << R"({"objects": [
    {"name": "X", "components": [{"type": "AudioSource", "clip": "nothing_here"}]}]})";
  testing_support::LogCapture log;
  auto err = rt->LoadSceneNow((dataDir / "bad.json").string());
  std::string all = err.value_or("");
  for (auto& l : log.lines) all += l;
  EXPECT_NE(all.find("nothing_here"), std::string::npos) << all;
}

// The mixer path itself, on SDL's dummy driver: every one-shot gets a mixer channel of
// its own, and channels are added when the first set runs out.
TEST_F(AudioTest, MixerGivesEveryOneShotAChannel) {
  sys().Reopen(true);
  if (sys().silent()) GTEST_SKIP() << "no SDL audio driver at all on this machine";
  WriteSineWav(Sound("long.wav"), 44100, 3 * 44100, 441);  // outlasts the test by far
  AudioSource* src = MakeSource();
  AudioClip clip = AudioClip::Load("long");
  src->clip = clip;
  src->loop = true;
  src->Play();
  for (int i = 0; i < 99; ++i) src->PlayOneShot(clip, 0.3f);
  EXPECT_EQ(sys().mixerChannelsPlaying(), 100);
  EXPECT_GE(sys().channelCount(), 100);
  src->Stop();
  EXPECT_EQ(sys().mixerChannelsPlaying(), 0);
}

// What reaches the speaker, written by SDL's disk driver: the pitched copy at the
// master volume.
TEST_F(AudioTest, MixerOutputCarriesPitchAndMasterVolume) {
  auto raw = dataDir / "speaker.raw";
  const char* oldDriver = std::getenv("SDL_AUDIODRIVER");
  std::string saved = oldDriver ? oldDriver : "";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  sys().Reopen(true);
  if (oldDriver) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  if (sys().silent()) GTEST_SKIP() << "SDL has no disk audio driver here";

  Audio::SetMasterVolume(0.5f);
  AudioSource* src = MakeSource();
  src->pitch = 2;
  src->PlayOneShot(sine());
  // The driver writes in real time; 8000 frames hold the whole 2205-frame sound.
  for (int i = 0; i < 500 && (!std::filesystem::exists(raw) || std::filesystem::file_size(raw) < 8000 * 4); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  sys().Reopen(false);

  std::vector<int16_t> pcm(std::filesystem::file_size(raw) / 2);
  std::ifstream(raw, std::ios::binary).read(reinterpret_cast<char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
  ASSERT_GE(pcm.size(), 8000u * 2);
  size_t first = pcm.size(), last = 0;
  int peak = 0;
  for (size_t i = 0; i < pcm.size() / 2; ++i)
    if (std::abs(pcm[i * 2]) > 100) {
      first = std::min(first, i);
      last = i;
      peak = std::max(peak, std::abs(static_cast<int>(pcm[i * 2])));
    }
  ASSERT_LT(first, last);
  std::vector<int16_t> sound(pcm.begin() + static_cast<long>(first * 2), pcm.begin() + static_cast<long>(last * 2 + 2));
  EXPECT_NEAR(static_cast<double>(last - first + 1), 2205, 10);  // half the clip's 4410 frames
  EXPECT_NEAR(MeasuredHz(sound), 882, 20);                       // an octave up
  EXPECT_NEAR(peak, 0.5 * 0.5 * 32767, 400);                     // the clip's 0.5 at master 0.5
}

}  // namespace
