// Particle effects: emission, life, forces, and hits that reach both objects.

#include "engine/particles/particle_effect.hpp"

#include <gtest/gtest.h>

#include "physics/physics_fixture.hpp"

using namespace engine;
using physics_test::EventLog;
using physics_test::PhysicsTest;
using testing_support::LogCapture;

namespace {

// Runs a particle effect frame by frame and compares its particles and logged hits with values
// worked out by hand. Effect builds an object whose particles fly straight along its up axis, so
// height follows from speed times age. The tests change a few fields, advance time with Frames,
// then read the live particles or an EventLog. Distances and frame counts belong together: at 60
// frames a second, speed 5 climbs 0.083 units a frame.
class Particles : public PhysicsTest {
 protected:
  ParticleEffect* Effect(Vec2 at) {
    Object* o = Make("Torch", at);
    o->SetTag("Fire");
    auto* fx = o->AddComponent<ParticleEffect>();
    fx->startLifetime = 1;
    fx->startSpeed = 5;
    fx->spread = 0;
    fx->rateOverTime = 60;
    return fx;
  }
};

TEST_F(Particles, EmitsAtTheRateAndStopLetsParticlesFinish) {
  ParticleEffect* fx = Effect({0, 0});
  fx->bursts = {ParticleBurst{0, 5, 1, 0}};
  Frames(30);  // half a second at 60 particles per second, plus the burst
  EXPECT_TRUE(fx->isPlaying());
  EXPECT_NEAR(fx->particleCount(), 35, 1);
  for (const auto& p : fx->liveParticles()) {
    EXPECT_NEAR(p.position.x, 0, 1e-4);
    EXPECT_GT(p.position.y, 0) << "out along the object's up";
  }
  fx->Stop();
  EXPECT_FALSE(fx->isPlaying());
  // 20 frames after the stop the oldest particle is about 0.83 s old, inside its 1 s life; 45 more
  // make 65 frames, or 1.08 s, which outlasts even the youngest.
  Frames(20);
  EXPECT_GT(fx->particleCount(), 0) << "live particles finish their lives";
  Frames(45);
  EXPECT_EQ(fx->particleCount(), 0);
  EXPECT_FALSE(fx->IsAlive());
}

TEST_F(Particles, ForceColourSizeAndLocalSpace) {
  ParticleEffect* fx = Effect({0, 0});
  fx->rateOverTime = 0;
  fx->startSpeed = 0;
  fx->forceOverLifetimeEnabled = true;
  fx->forceOverLifetime = {-4, 0};
  fx->startColor = Color(1, 0, 0, 1);
  fx->colorOverLifetime = {ColorKey{0, Color(1, 1, 1, 1)}, ColorKey{1, Color(1, 1, 1, 0)}};
  fx->sizeOverLifetime = {CurveKey{0, 1}, CurveKey{1, 3}};
  fx->Emit(1);
  Frames(30);
  ASSERT_EQ(fx->particleCount(), 1);
  ParticleView v = fx->liveParticles()[0];
  // Half a second from rest at -4 gives 0.5 * -4 * 0.25 = -0.5; the bound leaves some room.
  EXPECT_LT(v.position.x, -0.4f) << "pushed along -x";
  EXPECT_NEAR(v.color.a, 0.5f, 0.03f);
  EXPECT_FLOAT_EQ(v.color.r, 1);
  EXPECT_NEAR(v.size, 2, 0.05f);

  // Local space: the particle moves with its object; world space: it stays behind.
  float x = v.position.x;
  fx->gameObject().transform().SetPosition({10, 0, 0});
  // No frame runs between the move and this reading, so the position has to follow the transform
  // as it is now.
  EXPECT_NEAR(fx->liveParticles()[0].position.x, x + 10, 1e-4);
  fx->simulationSpace = SimulationSpace::World;
  fx->forceOverLifetime = {};
  Frames(1);
  float wx = fx->liveParticles()[0].position.x;
  fx->gameObject().transform().SetPosition({0, 0, 0});
  EXPECT_NEAR(fx->liveParticles()[0].position.x, wx, 1e-3);
}

TEST_F(Particles, HitsReachTheHitObjectAndTheEffectsOwn) {
  ParticleEffect* fx = Effect({0, 0});
  fx->collisionEnabled = true;
  fx->lifetimeLoss = 1;
  auto* torchLog = fx->gameObject().AddComponent<EventLog>();
  Object* water = Box("Water", {0, 2}, {4, 1}, BodyType::Static);
  water->GetComponent<BoxShape>()->SetTrigger(true);
  auto* waterLog = water->AddComponent<EventLog>();
  Object* other = Box("Elsewhere", {5, 2}, {1, 1}, BodyType::Static);
  auto* otherLog = other->AddComponent<EventLog>();
  // The water's lower face is at 2 - 0.5 = 1.5, which speed 5 reaches in 0.3 s or 18 frames,
  // leaving 12 frames for hits.
  Frames(30);

  ASSERT_GT(waterLog->Count("particle"), 0);
  EXPECT_EQ(waterLog->First("particle")->other, "Torch");
  ASSERT_GT(torchLog->Count("particle"), 0);
  EXPECT_EQ(torchLog->First("particle")->other, "Water");
  EXPECT_LE(waterLog->Count("particle"), 30) << "once per frame and object hit";
  EXPECT_EQ(otherLog->Count("particle"), 0);
  for (const auto& p : fx->liveParticles())
    EXPECT_LT(p.position.y, 1.5f) << "particles end at the hit";

  // Without triggers counting, the water is not there for the particles.
  fx->collideWithTriggers = false;
  int before = waterLog->Count("particle");
  Frames(30);
  EXPECT_EQ(waterLog->Count("particle"), before);
  // A stream that ended at the water would hold about 18 particles; more than 30 shows that they
  // live on past it.
  EXPECT_GT(fx->particleCount(), 30);
}

TEST_F(Particles, LocalParticlesOfAnEmitterMovedIntoAShapeHitIt) {
  // Rising flames on a torch that is carried down into water: the flames never move down
  // on their own, the torch takes them through the surface.
  for (bool local : {true, false}) {
    // The two passes sit 20 units apart, so the emitter left behind by the first cannot reach the
    // second one's pond.
    ParticleEffect* fx = Effect({local ? 0.0f : 20.0f, 3});
    fx->simulationSpace = local ? SimulationSpace::Local : SimulationSpace::World;
    fx->startSpeed = 0.5f;
    fx->collisionEnabled = true;
    Object* torch = &fx->gameObject();
    auto* torchLog = torch->AddComponent<EventLog>();
    Object* water = Box(local ? "Water" : "Pond", {local ? 0.0f : 20.0f, 0}, {4, 2}, BodyType::Static);
    water->GetComponent<BoxShape>()->SetTrigger(true);
    Frames(20);
    // The water's top is at 1 and the torch still at 3, so the hits counted later come from the
    // descent.
    ASSERT_EQ(torchLog->Count("particle"), 0);
    for (int f = 0; f < 30; ++f) {
      torch->transform().Translate({0, -0.1f, 0});  // 6 units a second, from 3 to 0: under the surface
      Frames(1);
    }
    if (local)
      EXPECT_GT(torchLog->Count("particle"), 0) << "carried through the surface";
    else
      EXPECT_EQ(torchLog->Count("particle"), 0) << "world particles stay where they were left";
  }
}

TEST_F(Particles, AnEmitterPlacedFarAwayDoesNotSweepThroughWhatLiesBetween) {
  ParticleEffect* fx = Effect({0, 3});
  fx->simulationSpace = SimulationSpace::Local;
  fx->collisionEnabled = true;
  auto* log = fx->gameObject().AddComponent<EventLog>();
  Object* wall = Box("Wall", {0, 0}, {4, 1}, BodyType::Static);
  wall->GetComponent<BoxShape>()->SetTrigger(true);
  Frames(10);
  // The jump from 3 to -6 crosses the wall, which spans -0.5 to 0.5, with neither end inside it; a
  // sweep along the way would log a hit in the next frame.
  fx->gameObject().transform().SetPosition({0, -6, 0});  // placed, not moved
  Frames(1);
  EXPECT_EQ(log->Count("particle"), 0);
}

}  // namespace
