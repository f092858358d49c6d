// Shared sound effects through the one source, on the shipped clips (silent output
// keeps the same books as a sound card: what plays, at which pitch and volume).

#include "game/sound/sound_manager.hpp"

#include <algorithm>

#include "engine/audio/audio_system.hpp"
#include "support/test_runtime.hpp"

namespace {

using engine::Audio;
using game::SoundManager;

// Each test here calls the manager's Play methods and then reads the result back from
// Audio::Playing(), the list of sounds now running, or from the source's own pitch. The fixture
// puts one source and one manager on the same object and gives the manager its clips before the
// first frame. The last test goes without the fixture, to see a manager that has no source.
class SoundTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    engine::Object* o = engine::CreateObject("Sounds");
    source = o->AddComponent<engine::AudioSource>();
    sm = o->AddComponent<SoundManager>();
    sm->clickSound = engine::AudioClip::Load("click");
    sm->shotSound = engine::AudioClip::Load("shot");
    sm->explosionSound = engine::AudioClip::Load("explosion");
    sm->rocochetSound = engine::AudioClip::Load("ricochet");
    sm->stickmanScreamSounds = {engine::AudioClip::Load("scream_1"),
                                engine::AudioClip::Load("scream_2")};
    Frames(1);
  }
  // Returns the first match. A missing clip is recorded as a failure, but the test goes on with an
  // empty entry, so the caller's own check may fail as well.
  engine::PlayingSound Find(const std::string& clip) {
    for (const auto& p : Audio::Playing())
      if (p.clip == clip) return p;
    ADD_FAILURE() << clip << " is not playing";
    return {};
  }
  engine::AudioSource* source = nullptr;
  SoundManager* sm = nullptr;
};

TEST_F(SoundTest, EffectsOfOneFrameOverlapOnTheSharedSource) {
  ASSERT_EQ(SoundManager::Instance(), sm);
  sm->PlayShot();
  sm->PlayExplosion();
  // Both calls come before this frame, so a second effect that cut off the first would leave one
  // entry instead of two.
  Frames(1);
  auto playing = Audio::Playing();
  ASSERT_EQ(playing.size(), 2u);
  for (const auto& p : playing) {
    EXPECT_TRUE(p.oneShot);
    EXPECT_EQ(p.source.get(), source);
  }
}

TEST_F(SoundTest, AScreamPitchesUpAndTheNextEffectPitchesBack) {
  sm->PlayScream();
  EXPECT_FLOAT_EQ(source->pitch, 1.2f);
  // Relies on the newest sound being last in the list.
  auto scream = Audio::Playing().back();
  EXPECT_TRUE(scream.clip.starts_with("scream_"));
  EXPECT_FLOAT_EQ(scream.pitch, 1.2f);
  sm->PlayClick();
  EXPECT_FLOAT_EQ(source->pitch, 1.0f);
  // Looked up by name, since the scream may still be in the list.
  EXPECT_FLOAT_EQ(Find("click").pitch, 1.0f);
}

TEST_F(SoundTest, ARicochetPlaysAtTwoFifthsVolume) {
  sm->PlayRicochet();
  EXPECT_FLOAT_EQ(Find("ricochet").volume, 0.4f);
}

TEST_F(SoundTest, ScreamsPickEveryClipOfTheList) {
  bool heard[2] = {false, false};
  // If both clips are equally likely, 40 picks miss one of them with a chance of 2 * 0.5^40, about
  // 2 in a million million.
  for (int i = 0; i < 40; ++i) {
    sm->PlayScream();
    const std::string clip = Audio::Playing().back().clip;
    heard[0] |= clip == "scream_1";
    heard[1] |= clip == "scream_2";
  }
  EXPECT_TRUE(heard[0] && heard[1]);
}

TEST_F(SoundTest, WithTheMasterVolumeAtZeroEffectsStillRun) {
  Audio::SetMasterVolume(0);
  sm->PlayShot();
  EXPECT_EQ(Audio::Playing().size(), 1u);
}

TEST(SoundManagerMadeOnDemand, PlaysNothingAndSaysSoOnce) {
  testing_support::LogCapture log;
  engine::Runtime rt;
  // Nothing placed a manager in this runtime, so Instance() has to supply one, and it comes
  // without a source.
  SoundManager* sm = SoundManager::Instance();
  rt.Frame(1.0 / 60);
  sm->PlayScream();
  sm->PlayClick();
  sm->PlayShot();
  EXPECT_TRUE(Audio::Playing().empty());
  // Three effects were asked for, yet the message may appear only once.
  EXPECT_EQ(std::count_if(
                log.lines.begin(), log.lines.end(),
                [](const std::string& l) { return l.find("no AudioSource") != std::string::npos; }),
            1);
}

}  // namespace
