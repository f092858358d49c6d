// Torches and storms on the real engine with a fixed frame time: burn cycles, flames put
// out by water through real particle hits, and the storm's flash and gust timing.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/particles/particle_effect.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/mechanisms/thunder.hpp"
#include "game/mechanisms/torch.hpp"
#include "mechanisms_fixture.hpp"

namespace {

using engine::Vec2;

// The JSON is moved into shared constant data, so a template can be built in the test without a
// file on disk.
engine::Template Inline(const std::string& name, nlohmann::json j) {
  return engine::Template(name, std::make_shared<const nlohmann::json>(std::move(j)));
}

// Real particles carry the flame to the water in some tests, while others call OnParticleHit by
// hand to fix the exact moment of the hit. Torch settings are made before the first frame, and
// smoke puffs are counted by object name.
class TorchStormTest : public mechanisms_test::MechanismTest {
 protected:
  // A torch whose flame points down at `at`, with a second effect on a child.
  game::Torch* MakeTorch(Vec2 at, bool selfActive) {
    engine::Object* o = rt->CreateObject("Torch");
    o->transform().SetPosition({at.x, at.y, 0});
    auto* flame = o->AddComponent<engine::ParticleEffect>();
    flame->direction = {0, -1};
    flame->spread = 5;
    // At 4 units a second for 1 s a particle gets about 4 units down. From a torch at y = 5 it
    // meets a pad at y = 3 after about half a second.
    flame->startSpeed = engine::FloatRange(4);
    flame->startLifetime = engine::FloatRange(1);
    flame->rateOverTime = 30;
    // Without collisions the flame would pass the pads and no hit would ever be reported to the
    // torch.
    flame->collisionEnabled = true;
    flame->simulationSpace = engine::SimulationSpace::World;
    // The child effect is there to show that putting the torch out stops the effects below it too,
    // not just the flame on the torch itself.
    engine::Object* glow = rt->CreateObject("Glow", &o->transform());
    glow->AddComponent<engine::ParticleEffect>()->rateOverTime = 5;
    auto* t = o->AddComponent<game::Torch>();
    t->selfActive = selfActive;
    t->smokeTemplate = Inline("TestSmoke", {{"name", "TestSmoke"}});
    return t;
  }
  // The pad only reports contact and blocks nothing; its tag alone decides what a flame hit means.
  engine::Object* Pad(const std::string& tag, Vec2 at) {
    engine::Object* o = rt->CreateObject("Pad");
    o->SetTag(tag);
    o->transform().SetPosition({at.x, at.y, 0});
    auto* b = o->AddComponent<engine::BoxShape>();
    b->SetSize({3, 0.5f});
    b->SetTrigger(true);
    return o;
  }
  int Named(const std::string& name) const {
    int n = 0;
    // Objects already destroyed are left out, so a puff or flash removed in this frame does not
    // count.
    for (engine::Object* o : rt->AllObjects(false))
      if (o->name() == name && !o->IsDestroyed()) ++n;
    return n;
  }
  static bool AnyPlaying(game::Torch* t) {
    for (auto* fx : t->gameObject().GetComponentsInChildren<engine::ParticleEffect>(true))
      if (fx->isPlaying()) return true;
    return false;
  }
};

TEST_F(TorchStormTest, CycleBurnsTwoSecondsAndPausesThree) {
  InLevel();
  game::Torch* t = MakeTorch({0, 5}, false);
  Frames(1);
  EXPECT_TRUE(t->active) << "a dark torch still counts as active before any cycle";
  EXPECT_FALSE(t->particles->isPlaying());
  ASSERT_TRUE(t->StartSequence("Activate"));
  // One full turn lasts 5 s: lit from 0 to 2, dark from 2 to 5, lit again from 5 to 7. The probes
  // sit 0.1 s to either side of each change, so a late or early switch shows up. They must be in
  // rising order, because only the time between two probes is run.
  struct Probe {
    double at;
    bool burning;
  } probes[] = {{0.1, true}, {1.9, true}, {2.1, false}, {4.9, false}, {5.1, true}, {6.9, true}, {7.1, false}};
  double now = 0;
  for (const Probe& p : probes) {
    RunFor(p.at - now);
    now = p.at;
    EXPECT_EQ(t->particles->isPlaying(), p.burning) << "at " << p.at << " s";
    EXPECT_EQ(t->active, p.burning) << "at " << p.at << " s";
  }
}

TEST_F(TorchStormTest, StartingEitherHalfStopsTheRunningOne) {
  InLevel();
  game::Torch* t = MakeTorch({0, 5}, true);
  Frames(1);
  ASSERT_TRUE(t->StartSequence("Activate"));
  RunFor(1);
  // The burn begun at 0 s is cut off halfway. Counting restarts here: dark for 3 s until 4 s, then
  // lit for 2 s until 6 s. Had the first half kept running, its own changes at 2 s and 5 s would
  // disturb the later probes.
  ASSERT_TRUE(t->StartSequence("Deactivate"));  // dark from 1 s, lit again at 4 s
  struct Probe {
    double at;
    bool burning;
  } probes[] = {{1.1, false}, {2.5, false}, {3.9, false}, {4.1, true}, {5.9, true}, {6.1, false}};
  double now = 1;
  for (const Probe& p : probes) {
    RunFor(p.at - now);
    now = p.at;
    EXPECT_EQ(t->particles->isPlaying(), p.burning) << "at " << p.at << " s";
  }
  // At 6.1 s the second burn has just ended, so the cycle is in its dark half and only one of the
  // two sequences may be running.
  EXPECT_TRUE(t->IsSequenceRunning("Deactivate"));
  EXPECT_FALSE(t->IsSequenceRunning("Activate"));
}

TEST_F(TorchStormTest, FlameReachingWaterGoesOutWithOnePuff) {
  InLevel();
  game::Torch* t = MakeTorch({0, 5}, true);
  Pad("Water", {0, 3});
  // The flame needs about 0.5 s to come down to the pad, so 1 s leaves time for the hit and for
  // further particles after it.
  RunFor(1);
  EXPECT_FALSE(t->active);
  EXPECT_EQ(Named("TestSmoke"), 1);
  EXPECT_FALSE(AnyPlaying(t)) << "every flame of the torch is stopped";
  // Particles still in the air hit the water again: nothing more happens.
  t->OnParticleHit(*rt->FindObject("Pad"));
  RunFor(1);
  EXPECT_EQ(Named("TestSmoke"), 1);
}

TEST_F(TorchStormTest, OtherTagsAndTheDarkHalfLeaveTheTorchAlone) {
  InLevel();
  game::Torch* dry = MakeTorch({0, 5}, true);
  // The pad stands where the water stands in the test before, so the flame does hit something.
  // Only the tag is different.
  Pad("Obstacle", {0, 3});
  RunFor(1);
  EXPECT_TRUE(dry->active);
  EXPECT_TRUE(dry->particles->isPlaying());

  engine::Object* water = Pad("Water", {8, 3});
  // The torches stand 8 units apart, so none of the narrow flames can reach a neighbour's pad.
  game::Torch* cycling = MakeTorch({8, 5}, false);
  Frames(1);
  // Starting the dark half clears active, and a hit is ignored while active is false. The call to
  // OnParticleHit therefore has to follow this line.
  cycling->StartSequence("Deactivate");
  cycling->OnParticleHit(*water);
  EXPECT_EQ(Named("TestSmoke"), 0) << "a torch dark in its cycle is not put out";
  // A torch dark from the start that never cycled still counts as active.
  game::Torch* unlit = MakeTorch({-8, 5}, false);
  Frames(1);
  // The pad is far from this torch, but the hit is handed over directly and only the object's tag
  // matters. This must come after the check for no smoke, since it makes the first puff.
  unlit->OnParticleHit(*water);
  EXPECT_EQ(Named("TestSmoke"), 1);
  EXPECT_FALSE(unlit->active);
}

TEST_F(TorchStormTest, PutOutTorchIsRelitByItsCycle) {
  InLevel();
  game::Torch* t = MakeTorch({0, 5}, false);
  engine::Object* water = Pad("Water", {20, 3});  // out of the flame's way
  Frames(1);
  t->StartSequence("Activate");
  // The hit stops the flame but not the running sequence, so the cycle goes on counting: 2 s of
  // burning, now dark, and 3 s of pause. At 5.1 s it has just lit the torch again and set active
  // back to true.
  t->OnParticleHit(*water);
  EXPECT_FALSE(t->particles->isPlaying());
  RunFor(5.1);  // 2 s burn (already out) + 3 s pause, then lit again
  EXPECT_TRUE(t->particles->isPlaying());
  EXPECT_TRUE(t->active);
}

TEST_F(TorchStormTest, TorchWithoutFlameDoesNothing) {
  InLevel();
  engine::Object* o = rt->CreateObject("Bare");
  auto* t = o->AddComponent<game::Torch>();
  engine::Object* water = Pad("Water", {0, 0});
  Frames(1);
  t->StartSequence("Activate");
  t->OnParticleHit(*water);
  // Longer than the 2 s burn, so the change to the dark half is also tried on a torch with no
  // effect to switch.
  RunFor(3);
  EXPECT_EQ(Named("TestSmoke"), 0);
}

TEST_F(TorchStormTest, ShippedTorchKnockedIntoShippedWaterGoesOut) {
  InLevel();
  engine::Object* pond = engine::Instantiate("Water", {0, 2, 0}, engine::Quat::Identity());
  ASSERT_NE(pond, nullptr);
  engine::Object* dry = engine::Instantiate("Torch", {6, 1.05f, 0}, engine::Quat::Identity());
  engine::Object* falling = engine::Instantiate("Torch", {0, 4, 0}, engine::Quat::Identity());
  ASSERT_TRUE(dry && falling);
  RunFor(1);
  ASSERT_TRUE(falling->GetComponent<game::Torch>()->active) << "burning above the water";
  // Until now the torch hung in place and stayed lit above the pond, so going out can only come
  // from the fall. The second torch is never released and shows that the water affects just the
  // one that drops in.
  BodyOf(falling)->SetBodyType(engine::BodyType::Dynamic);  // knocked loose
  RunFor(2);
  EXPECT_LT(At(falling).y, 2) << "it fell in";
  EXPECT_FALSE(falling->GetComponent<game::Torch>()->active);
  EXPECT_FALSE(AnyPlaying(falling->GetComponent<game::Torch>()));
  EXPECT_EQ(Named("FX_TorchSmoke"), 1);
  EXPECT_TRUE(dry->GetComponent<game::Torch>()->active) << "the one on the bank still burns";
}

TEST_F(TorchStormTest, WithoutASmokeTemplateTheTorchStillGoesOut) {
  InLevel();
  game::Torch* t = MakeTorch({0, 5}, true);
  // An empty template must cost only the puff: the torch still has to clear active and stop its
  // flames.
  t->smokeTemplate = {};
  engine::Object* water = Pad("Water", {20, 3});
  Frames(1);
  t->OnParticleHit(*water);
  EXPECT_FALSE(t->active);
  EXPECT_FALSE(AnyPlaying(t));
}

// Flashes and gusts are ordinary objects made from named templates, so the tests follow the storm
// by looking for those names frame by frame. The waits are random, which is why the checks use
// ranges and every search for a first flash has a limit.
class StormTest : public TorchStormTest {
 protected:
  game::Thunder* MakeStorm(bool level = true) {
    if (level) InLevel();
    engine::Object* o = rt->CreateObject("Rain");
    // Far from the origin, so that a flash placed around the camera cannot be mistaken for one
    // placed around the storm itself.
    o->transform().SetPosition({40, 30, 0});
    auto* rain = o->AddComponent<engine::ParticleEffect>();
    rain->forceOverLifetimeEnabled = true;
    // Set to World on purpose: the rain sound test checks that the storm has turned it to Local.
    rain->simulationSpace = engine::SimulationSpace::World;
    o->AddComponent<engine::AudioSource>();
    auto* s = o->AddComponent<game::Thunder>();
    s->lightningLength = 0.3f;
    s->gustLength = 1;
    s->windForce = 6;
    // The flash carries a SpriteDrawer because fading it means lowering the opacity of that
    // sprite.
    s->lightningTemplate = Inline("TestFlash", {{"name", "TestFlash"}, {"components", {{{"type", "SpriteDrawer"}}}}});
    s->windTemplate = Inline("TestGust", {{"name", "TestGust"}});
    return s;
  }
  // Times (s) at which a new copy named `name` appeared, over `seconds` of 1/60 s frames.
  // A copy that replaces another in the same frame counts too.
  std::vector<double> Appearances(const std::string& name, double seconds) {
    std::vector<double> at;
    // A Ref rather than a raw pointer, since the last copy may be destroyed while it is remembered
    // and a new one could be given the same address.
    engine::Ref<engine::Object> last;
    for (int f = 1; f <= int(seconds * 60); ++f) {
      Frames(1);
      engine::Object* now = nullptr;
      for (engine::Object* o : rt->AllObjects(false))
        if (o->name() == name && !o->IsDestroyed()) now = o;
      // Comparing objects instead of counting them catches a copy that takes the place of the old
      // one within a single frame. The times count from the start of this call, not from the start
      // of the level.
      if (now && last.get() != now) at.push_back(f / 60.0);
      last = now;
    }
    return at;
  }
};

TEST_F(StormTest, FlashesComeBetweenThreeQuartersAndFiveQuartersOfTheInterval) {
  game::Thunder* s = MakeStorm();
  s->wind = false;
  const std::vector<double> at = Appearances("TestFlash", 80);
  // The waits run from 3.75 to 6.25 s, which is 0.75 and 1.25 times 5 s. In 80 s that gives at
  // least 80 / 6.25, so 12 flashes, and at most 80 / 3.75, so 21; 22 leaves one spare.
  ASSERT_GE(at.size(), 12u);
  ASSERT_LE(at.size(), 22u);
  EXPECT_GE(at[0], 3.75 - 1e-6);
  EXPECT_LE(at[0], 6.25 + 2 / 60.0);
  double shortest = 1e9, longest = 0;
  for (size_t i = 1; i < at.size(); ++i) {
    shortest = std::min(shortest, at[i] - at[i - 1]);
    longest = std::max(longest, at[i] - at[i - 1]);
  }
  EXPECT_GE(shortest, 3.75 - 1e-6);
  // A wait can end only on a frame, so the upper limit gets two frames of slack, while the lower
  // one needs just a rounding margin.
  EXPECT_LE(longest, 6.25 + 2 / 60.0);
  EXPECT_GT(longest - shortest, 0.2) << "the waits are drawn, not fixed";
  EXPECT_EQ(Named("TestGust"), 0);
}

TEST_F(StormTest, FlashAppearsNearTheCameraAndFades) {
  game::Thunder* s = MakeStorm();
  s->wind = false;
  s->lightningLength = 0.5f;
  const engine::Vec3 cam = rt->FindObject("Main Camera")->transform().position();
  // The limit of 7 s is longer than the longest wait of 6.25 s, so a flash must turn up before the
  // loop gives up.
  for (int f = 0; f < 60 * 7 && Named("TestFlash") == 0; ++f) Frames(1);
  engine::Object* flash = rt->FindObject("TestFlash");
  ASSERT_NE(flash, nullptr);
  const engine::Vec3 p = flash->transform().position() - cam;
  // The offset is drawn in whole units, x from -3 to 2 and y either -1 or 0; comparing with floor
  // rejects fractions.
  EXPECT_TRUE(p.x >= -3 && p.x <= 2 && p.x == std::floor(p.x)) << p.x;
  EXPECT_TRUE(p.y >= -1 && p.y <= 0 && p.y == std::floor(p.y)) << p.y;
  EXPECT_FLOAT_EQ(p.z, 2);
  float turn = flash->transform().eulerAngles().z;
  // Angles are read as 0 to 360, so a turn of -10 comes back as 350 and has to be folded before
  // the range check.
  if (turn > 180) turn -= 360;
  EXPECT_TRUE(turn >= -10.01f && turn <= 39.01f) << turn;
  auto* sprite = flash->GetComponent<engine::SpriteDrawer>();
  Frames(12);
  // The frame in which the flash appeared already fades it, so 12 more frames make 13, and the
  // opacity is about 1 - 13 / 60 = 0.78.
  EXPECT_NEAR(sprite->color.a, 1 - 13 / 60.0, 0.02) << "one opacity unit per second";
  // The flash lives 0.5 s, or 30 frames, and 12 + 30 is well past that. At that age its opacity
  // would still be about a half, so it goes because its time is up and not because it has faded
  // out.
  Frames(30);
  EXPECT_EQ(Named("TestFlash"), 0) << "gone when its time is up";
}

TEST_F(StormTest, WithLightningOffGustsGoOnAndBlowTheRain) {
  game::Thunder* s = MakeStorm();
  s->lightning = false;
  s->windInterval = 2;
  auto* rain = s->gameObject().GetComponent<engine::ParticleEffect>();
  int frames = 0;
  while (Named("TestGust") == 0 && frames++ < 60 * 3) Frames(1);
  ASSERT_EQ(Named("TestGust"), 1);
  // During a gust the rain is pushed by the full windForce of 6 to the left, hence the minus sign.
  EXPECT_FLOAT_EQ(rain->forceOverLifetime.x, -6);
  RunFor(1.1);
  EXPECT_FLOAT_EQ(rain->forceOverLifetime.x, -1) << "a slight drift stays after a gust";
  EXPECT_EQ(Named("TestGust"), 0);
  const std::vector<double> gusts = Appearances("TestGust", 20);
  EXPECT_GE(gusts.size(), 7u);
  EXPECT_EQ(Named("TestFlash"), 0);
  // With lightning off its timer must not even count, or switching it on later would start from a
  // wait already partly used.
  EXPECT_EQ(s->lightningTimer, 0);
}

TEST_F(StormTest, ZeroLengthFlashStillThunders) {
  game::Thunder* s = MakeStorm();
  s->wind = false;
  s->lightningLength = 0;
  // A real clip is needed, because the flash itself is never visible at the end of a frame and the
  // sound is the only trace it leaves.
  std::vector<int16_t> tone(2 * 4410, 1000);
  s->lightningSounds = {engine::AudioClip::FromSamples("clap", tone)};
  auto* src = s->gameObject().GetComponent<engine::AudioSource>();
  int seen = 0, shots = 0;
  for (int f = 0; f < 60 * 7; ++f) {
    Frames(1);
    seen += Named("TestFlash");
    // The highest count is kept, since a short clap ends and drops out of the count long before
    // the loop does.
    shots = std::max(shots, src->oneShotCount());
  }
  EXPECT_EQ(seen, 0) << "made and removed in the same frame";
  EXPECT_GE(shots, 1) << "the thunderclap plays";
}

TEST_F(StormTest, FlashCutShortTakesItsPictureAndTinyIntervalsAreHeld) {
  game::Thunder* s = MakeStorm();
  s->wind = false;
  s->lightningInterval = 0;  // held at 0.1 s
  s->lightningLength = 10;   // every flash is cut short by the next
  // One frame is run first, so the storm has started before the times are taken.
  Frames(1);
  const std::vector<double> at = Appearances("TestFlash", 3);
  ASSERT_GE(at.size(), 20u);
  // With the interval held at 0.1 s the shortest wait is 0.75 * 0.1 = 0.075 s and the longest
  // 0.125 s. Even rounded up to 8 frames each, 3 s hold about 22 flashes, so 20 is a sure minimum.
  for (size_t i = 1; i < at.size(); ++i) EXPECT_GE(at[i] - at[i - 1], 0.075 - 1e-6);
  // Every flash would last 10 s, so without removing the previous one they would pile up by the
  // dozen.
  EXPECT_LE(Named("TestFlash"), 1);
}

TEST_F(StormTest, WithoutACameraTheStormUsesItsOwnPlace) {
  game::Thunder* s = MakeStorm(false);
  s->wind = false;
  s->lightningLength = 5;
  for (int f = 0; f < 60 * 7 && Named("TestFlash") == 0; ++f) Frames(1);
  engine::Object* flash = rt->FindObject("TestFlash");
  ASSERT_NE(flash, nullptr);
  const engine::Vec3 p = flash->transform().position();
  // The same whole-unit offsets as with a camera, now from the storm's own place at (40, 30): x
  // from 40 - 3 to 40 + 2 and y from 30 - 1 to 30.
  EXPECT_TRUE(p.x >= 37 && p.x <= 42) << p.x;
  EXPECT_TRUE(p.y >= 29 && p.y <= 30) << p.y;
}

TEST_F(StormTest, RainSoundLoopsFromTheStart) {
  game::Thunder* s = MakeStorm();
  std::vector<int16_t> hiss(2 * 44100, 200);
  // The sound is given before the first frame, because the storm starts its loop when it starts
  // and a single frame is all this test runs.
  s->rainSound = engine::AudioClip::FromSamples("hiss", hiss);
  Frames(1);
  auto* src = s->gameObject().GetComponent<engine::AudioSource>();
  EXPECT_TRUE(src->loop);
  EXPECT_TRUE(src->isPlaying());
  EXPECT_EQ(s->particles->simulationSpace, engine::SimulationSpace::Local);
}

}  // namespace
