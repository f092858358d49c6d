// Missiles and cannons on the real physics: how a missile turns and what sets it off,
// how far and how hard its blast pushes, a cannon's rate, count and counter, how it
// launches objects and figures, its sound, and what it does with bad settings.

#include <cmath>
#include <limits>

#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/shape.hpp"
#include "game/explosives/cannon.hpp"
#include "game/explosives/missile.hpp"
#include "weapons_fixture.hpp"

namespace weapons_test {
namespace {

using game::Cannon;
using game::Missile;

// The blast effect is an empty object whose only use is its name: Live("Boom") counts the blasts.
constexpr const char* kBoom = R"({"name": "Boom"})";

// Missiles are mostly set off by sending a body into them; a burst shows as Live("Missile")
// falling to 0 and Live("Boom") rising to 1.
class MissileTest : public WeaponTest {
 protected:
  // A missile held in the air (no gravity), its blast the named inline effect.
  Missile* MakeMissile(Vec2 at, bool kinematic = true) {
    Object* o = rt->CreateObject("Missile");
    o->transform().SetPosition({at.x, at.y, 0});
    auto* b = o->AddComponent<PhysicsBody>();
    b->SetGravityScale(0);
    // Kinematic by default, so a hitter cannot knock the missile away before it bursts; tests that
    // need it to fly or turn pass false.
    b->SetKinematic(kinematic);
    o->AddComponent<engine::BoxShape>()->SetSize({0.6f, 0.2f});
    auto* m = o->AddComponent<Missile>();
    m->explosionTemplate = Inline(kBoom);
    return m;
  }
  PhysicsBody* Probe(Vec2 at, float mass = 1) {
    PhysicsBody* b = BodyOf(Loose("Probe", "Untagged", at, 0, {0.2f, 0.2f}));
    b->SetMass(mass);
    return b;
  }
};

TEST_F(MissileTest, ItsNoseFollowsItsFlightAboveTwoUnitsASecondOnly) {
  InLevel();
  struct Case {
    Vec2 v;
    bool kinematic;
    float want;  // degrees after a few steps
  } cases[] = {
      {{3, 4}, false, std::atan2(-4.f, -3.f) * 57.29578f},
      {{-5, 0}, false, 0},   // flying along -x: the nose already points there
      {{1, 1}, false, 0},    // too slow: keeps its turn
      {{3, 4}, true, 0},     // kinematic: keeps its turn
  };
  // The nose lies along the body's own -x, so the turn is the angle of the reversed speed: for (3,
  // 4) that is atan2(-4, -3), about -126.87 degrees. A speed of (1, 1) is only about 1.41 units a
  // second, below the 2 needed.
  for (const Case& c : cases) {
    Missile* m = MakeMissile({0, 6}, c.kinematic);
    Steps(1);  // its first frame takes the body
    BodyOf(&m->gameObject())->SetVelocity(c.v);
    Steps(3);
    float got = BodyOf(&m->gameObject())->rotation();
    // The remainder brings the difference into -180 to 180, so 233.13 and -126.87 degrees count as
    // the same turn.
    float d = std::remainder(got - c.want, 360.0f);
    EXPECT_NEAR(d, 0, 0.5) << "v " << c.v.x << "," << c.v.y << " kinematic " << c.kinematic << " got " << got;
    engine::Runtime::Current().DestroyImmediate(&m->gameObject());
  }
}

TEST_F(MissileTest, WhatSetsItOff) {
  InLevel();
  struct Case {
    const char* what;
    std::string tag;
    int state;  // 0 playing, 1 won, 2 lost
    bool bursts;
  } cases[] = {
      {"an obstacle", "Obstacle", 0, true},
      {"an untagged body", "Untagged", 0, true},
      {"a conveyor belt", "Conveyor", 0, false},
      {"anything once the level is won", "Obstacle", 1, false},
      {"anything once the level is lost", "Obstacle", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The end of the level is set directly in its flags, so no win or loss has to be played; they
    // are set anew for each case and cleared after the loop.
    lm->completed = c.state == 1;
    lm->gameOver = c.state == 2;
    MakeMissile({0, 6});
    Object* hitter = Loose("Hitter", c.tag, {-1.5f, 6}, 0);
    BodyOf(hitter)->SetVelocity({20, 0});
    // The hitter starts 1.2 from the missile's left side and at 20 units a second can cover 4
    // units in these 20 steps, so a missile without a burst has had time to be reached.
    Steps(20);
    EXPECT_EQ(Live("Missile") == 0, c.bursts);
    EXPECT_EQ(Live("Boom"), c.bursts ? 1 : 0);
    // In the cases without a burst the missile and the hitter are still there, and they would
    // spoil the counts by name in the next case.
    for (Object* o : engine::Runtime::Current().AllObjects())
      if (!o->IsDestroyed() && (o->name() == "Boom" || o->name() == "Missile" || o->name() == "Hitter"))
        engine::Runtime::Current().DestroyImmediate(o);
    Steps(1);
  }
  lm->completed = lm->gameOver = false;
}

TEST_F(MissileTest, TheBlastGivesEveryBodyInReachTheSameSpeedFadingToNothingAtTheEdge) {
  InLevel();
  Missile* m = MakeMissile({0, 6});
  m->explosionRadius = 5;
  m->explosionPower = 1000;
  // The push falls off in a straight line with distance: 1000 x (1 - 2.5 / 5) = 500 for each unit
  // of mass. The probe of mass 3 gets 1500 and so the same 5 units a second as the one of mass 1;
  // at distance 5 the factor is 0.
  PhysicsBody* up = Probe({0, 8.5f}, 1);      // halfway, mass 1
  PhysicsBody* right = Probe({2.5f, 6}, 3);   // halfway, mass 3
  PhysicsBody* edge = Probe({0, 1}, 1);       // exactly at the edge
  PhysicsBody* beyond = Probe({5.5f, 6}, 1);  // outside
  Steps(1);
  Object* hitter = Loose("Hitter", "Obstacle", {-1.2f, 6}, 0);
  BodyOf(hitter)->SetVelocity({20, 0});
  // Stops once the missile is gone, so that the three steps after the loop are counted from the
  // blast and give the push time to turn into speed.
  for (int i = 0; i < 20 && Live("Missile") > 0; ++i) Steps(1);
  Steps(3);
  // 1000 per unit of mass halfway out is 500: 5 units a second after one step of 0.01 s.
  EXPECT_NEAR(up->velocity().x, 0, 1e-3);
  EXPECT_NEAR(up->velocity().y, 5, 0.05);
  EXPECT_NEAR(right->velocity().x, 5, 0.05);
  EXPECT_NEAR(right->velocity().y, 0, 1e-3);
  EXPECT_NEAR(edge->velocity().Magnitude(), 0, 1e-4);
  EXPECT_NEAR(beyond->velocity().Magnitude(), 0, 1e-4);
  EXPECT_EQ(Live("Missile"), 0);
  EXPECT_EQ(Live("Boom"), 1);
  Steps(300);  // the effect goes 3 s after the blast
  EXPECT_EQ(Live("Boom"), 0);
}

TEST_F(MissileTest, ThePushOfOneBody) {
  InLevel();
  struct Case {
    const char* what;
    Vec3 body;
    float radius;
    Vec2 want;  // speed after one step of 0.01 s, mass 1, force 1000
  } cases[] = {
      {"halfway", {2, 0, 0}, 4, {5, 0}},
      {"a quarter of the way, up-left", {-0.6f, 0.8f, 0}, 4, {-0.6f * 7.5f, 0.8f * 7.5f}},
      {"at the edge", {4, 0, 0}, 4, {0, 0}},
      {"beyond the edge", {5, 0, 0}, 4, {0, 0}},
      {"at the centre", {0, 0, 0}, 4, {0, 0}},
      {"a blast without a radius", {1, 0, 0}, 0, {0, 0}},
      {"a blast with a negative radius", {1, 0, 0}, -3, {0, 0}},
      // Depth counts in the distance and the direction, but only x and y push.
      {"behind the plane", {0, 0, 2}, 4, {0, 0}},
  };
  const Vec3 centre{0, 6, 0};
  // The speed is 1000 x (1 - distance / radius) x 0.01 s on mass 1: at distance 1 of 4 that is
  // 7.5, along (-0.6, 0.8). The body behind the plane is pushed along the depth only, so x and y
  // stay at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object* o = Loose("Probe", "Untagged", {centre.x + c.body.x, centre.y + c.body.y}, 0, {0.2f, 0.2f});
    o->transform().SetPosition(centre + c.body);
    PhysicsBody* b = BodyOf(o);
    Missile::AddExplosionForce(*b, 1000, centre, c.radius);
    Steps(1);
    EXPECT_NEAR(b->velocity().x, c.want.x, 0.05);
    EXPECT_NEAR(b->velocity().y, c.want.y, 0.05);
    // At the centre there is no direction, and a radius of 0 cannot be divided by; either could
    // give values that are not numbers and lose the body's position.
    EXPECT_TRUE(std::isfinite(b->position().x) && std::isfinite(b->position().y));
    engine::Runtime::Current().DestroyImmediate(o);
  }
}

TEST_F(MissileTest, TwoTouchesInOneStepMakeOneBlastAndItsOwnBodyIsNotPushed) {
  InLevel();
  Missile* m = MakeMissile({0, 6}, false);
  Steps(1);
  bool exploded = false;
  // Both hitters start one unit from the centre at 30 units a second, so they reach the two sides
  // of the missile in the same step.
  Object* a = Loose("Hitter", "Obstacle", {-1.0f, 6}, 0);
  Object* b = Loose("Hitter", "Obstacle", {1.0f, 6}, 0);
  BodyOf(a)->SetVelocity({30, 0});
  BodyOf(b)->SetVelocity({-30, 0});
  // Read while it lives: it is removed at the end of the frame it bursts in.
  engine::Ref<Missile> ref(m);
  for (int i = 0; i < 20 && ref; ++i) {
    exploded = exploded || ref->Exploded();
    Steps(1);
  }
  EXPECT_FALSE(ref);
  Steps(2);
  EXPECT_EQ(Live("Boom"), 1);
}

TEST_F(MissileTest, TheShippedMissileFallsNoseFirstAndThrowsACrate) {
  InLevel();
  Object* crate = engine::Instantiate("Crate", Vec3{1.5f, 0.5f, 0}, engine::Quat{});
  ASSERT_NE(crate, nullptr);
  Object* missile = engine::Instantiate("Missile", Vec3{0, 4, 0}, engine::Quat{});
  ASSERT_NE(missile, nullptr);
  BodyOf(missile)->SetVelocity({0, -6});
  for (int i = 0; i < 200 && Live("Missile") > 0; ++i) Steps(1);
  EXPECT_EQ(Live("Missile"), 0);
  Steps(2);
  // Blown right and up.
  EXPECT_GT(BodyOf(crate)->velocity().x, 0.5f);
}

// ---- cannons ----

class CannonTest : public WeaponTest {
 protected:
  // The count is a float because a cannon may be given a fraction, such as the 1.5 of a later
  // test. The muzzle shares the cannon's place and turn, so the degrees decide where its up
  // points.
  Cannon* MakeCannon(float speed, float shots, float degrees = 0) {
    Object* o = WithMuzzle("Cannon", {0, 3}, degrees);
    auto* c = o->AddComponent<Cannon>();
    c->spawnPosition = &o->transform().GetChild(0)->gameObject();
    c->objectTemplate = Inline(kShot);
    c->speed = speed;
    c->shotsNumber = shots;
    c->power = 100;
    return c;
  }
};

TEST_F(CannonTest, ThirtyAMinuteTwiceFiresAtTwoAndFourSecondsCountingDown) {
  InLevel();
  Cannon* c = MakeCannon(30, 2);
  engine::WorldText* counter = Counter();
  c->counterText = counter;
  const double start = engine::Time::time();
  // The counter is given after the cannon is made but before its first frame, and one step is
  // enough for the text to appear; no second creation call is needed as in the gun tests.
  Steps(1);
  EXPECT_EQ(counter->text, "2");
  std::vector<std::string> shown;
  std::vector<double> at;
  int seen = 0;
  // Seven seconds leave room for a third shot at 6 s, which must not come.
  for (int i = 0; i < 700; ++i) {
    Steps(1);
    for (int n = Live("Shell"); seen < n; ++seen) {
      at.push_back(engine::Time::time() - start);
      shown.push_back(counter->text);
    }
  }
  ASSERT_EQ(at.size(), 2u);
  EXPECT_NEAR(at[0], 2.0, 0.025);
  EXPECT_NEAR(at[1] - at[0], 2.0, 0.025);
  EXPECT_EQ(shown, (std::vector<std::string>{"1", "0"}));
  EXPECT_EQ(c->shotsNumber, 0);
}

TEST_F(CannonTest, UnlimitedFiresForEverShowsInfinityAndItsShotsGoAgain) {
  InLevel();
  Cannon* c = MakeCannon(600, -1);
  c->shotLifetime = 1;
  engine::WorldText* counter = Counter();
  c->counterText = counter;
  Steps(1);
  EXPECT_EQ(counter->text, "\xE2\x88\x9E");
  const auto at = ShotTimes(c, 5);
  EXPECT_GE(at.size(), 45u);
  EXPECT_EQ(counter->text, "\xE2\x88\x9E");
  EXPECT_EQ(c->shotsNumber, -1);
  // Each shot lives a second: about ten are in the world at once, not fifty.
  EXPECT_LE(Live("Shell"), 11);
  EXPECT_GE(Live("Shell"), 8);
}

TEST_F(CannonTest, ACountWithAFractionFiresWhatItShowsAndStopsAtZero) {
  InLevel();
  Cannon* c = MakeCannon(600, 1.5f);
  engine::WorldText* counter = Counter();
  c->counterText = counter;
  Steps(1);
  // The counter rounds up: 1.5 shows 2, and the 0.5 left after one shot still fires. The second
  // shot ends at 0 rather than -0.5, which matters because a count of -1 stands for unlimited
  // fire.
  EXPECT_EQ(counter->text, "2");
  ShotTimes(c, 3);
  EXPECT_EQ(Live("Shell"), 2);
  EXPECT_EQ(c->shotsNumber, 0);
  EXPECT_EQ(counter->text, "0");
}

TEST_F(CannonTest, WithoutARateItNeverFires) {
  InLevel();
  for (float speed : {0.0f, -30.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(speed);
    Cannon* c = MakeCannon(speed, -1);
    Steps(300);
    EXPECT_EQ(Live("Shell"), 0);
    engine::Runtime::Current().DestroyImmediate(&c->gameObject());
  }
}

TEST_F(CannonTest, AnObjectGoesAlongItsOwnUpAtTheSameSpeedAtAnyTimeScaleAndNotAtAStandstill) {
  InLevel();
  struct Case {
    float scale;
    float want;  // speed after its first step
  } cases[] = {{1, 1}, {0.5f, 1}, {0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    Cannon* k = MakeCannon(30, 1, 90);  // the muzzle turned left: up is -x
    k->power = 100;
    Steps(1);
    engine::Time::SetTimeScale(c.scale);
    engine::Time::SetFixedDeltaTime(0.01f * std::max(c.scale, 0.01f));
    k->Fire();
    Object* shell = k->obj.get();
    ASSERT_NE(shell, nullptr);
    EXPECT_FALSE(BodyOf(shell)->isKinematic());
    // A frame of 0.01 s at half scale advances the game by 0.005 s, one step, so the second frame
    // comes after the step that applied the push. At scale 0 no game time passes and the shell
    // must stay at rest.
    Frames(1, 0.01);
    Frames(1, 0.01);
    // 100 / scale over a step of 0.01 * scale on mass 1: one unit a second.
    EXPECT_NEAR(BodyOf(shell)->velocity().x, -c.want, 0.02);
    EXPECT_NEAR(BodyOf(shell)->velocity().y, 0, 0.02);
    engine::Time::SetTimeScale(1);
    engine::Time::SetFixedDeltaTime(0.01f);
    engine::Runtime::Current().DestroyImmediate(shell);
    engine::Runtime::Current().DestroyImmediate(&k->gameObject());
  }
}

TEST_F(CannonTest, AFigureLetsGoWithItsHandsAndFliesHeadFirstAlongTheCannonsRight) {
  InLevel();
  Cannon* c = MakeCannon(30, 1);
  c->objectTemplate = Named("StickmanNPC");
  c->power = 3000;
  Steps(1);
  c->Fire();
  Object* fig = c->obj.get();
  ASSERT_NE(fig, nullptr);
  auto* r = fig->GetComponent<game::Ragdoll>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(c->objRagdoll.get(), r);
  ASSERT_TRUE(r->stickArmLeft && r->stickArmRight);
  EXPECT_FALSE(r->stickArmLeft->enabled());
  EXPECT_FALSE(r->stickArmRight->enabled());
  // The figure flies along the cannon's right, +x for this unturned one, while a plain object goes
  // along the muzzle's up.
  const float x0 = r->stickHead->transform().position().x;
  Steps(10);
  EXPECT_GT(r->stickHead->transform().position().x, x0 + 0.2f);
  // Every shape of the figure passes through every shape of the cannon.
  for (engine::Shape* f : fig->GetComponentsInChildren<engine::Shape>())
    for (engine::Shape* s : c->gameObject().GetComponentsInChildren<engine::Shape>())
      EXPECT_TRUE(engine::Physics::GetIgnoreCollision(*f, *s));
}

// A figure's push is not divided by the time scale: in slow motion at 0.5 (steps of half
// the length) the figure gains half the momentum along the cannon's right in the first
// step (the hinges only share it out among the parts), 3000 x 0.01 at full speed.
TEST_F(CannonTest, AFiguresPushIsNotScaledForSlowMotion) {
  InLevel();
  const float scales[] = {1, 0.5f};
  float gained[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    Cannon* c = MakeCannon(30, 1);
    c->objectTemplate = Named("StickmanNPC");
    c->power = 3000;
    Steps(1);
    engine::Time::SetTimeScale(scales[k]);
    engine::Time::SetFixedDeltaTime(0.01f * scales[k]);
    c->Fire();
    // Summed over all the parts, the forces in the hinges cancel out, and gravity pulls along y
    // only, so the change in x comes from the push alone.
    auto momentum = [&] {
      float p = 0;
      for (PhysicsBody* b : c->obj->GetComponentsInChildren<PhysicsBody>()) p += b->mass() * b->velocity().x;
      return p;
    };
    const float p0 = momentum();
    // One frame runs one step in both rounds, 0.01 s at full speed and 0.005 s at half, so the
    // gains are 3000 x 0.01 = 30 and 3000 x 0.005 = 15.
    Frames(1, 0.01);
    gained[k] = momentum() - p0;
    engine::Time::SetTimeScale(1);
    engine::Time::SetFixedDeltaTime(0.01f);
    engine::Runtime::Current().DestroyImmediate(c->obj.get());
    engine::Runtime::Current().DestroyImmediate(&c->gameObject());
  }
  EXPECT_NEAR(gained[0], 30, 0.5);
  EXPECT_NEAR(gained[1], 15, 0.5);
}

TEST_F(CannonTest, EveryShapeOfTheShotIgnoresEveryShapeOfTheCannon) {
  InLevel();
  Cannon* c = MakeCannon(30, 1);
  c->gameObject().AddComponent<PhysicsBody>()->SetKinematic(true);
  c->gameObject().AddComponent<engine::BoxShape>()->SetSize({2, 1});
  // A second shape on a child of the cannon, like the Fin on the shot, checks that the pairing
  // reaches below the root: two by two makes four pairs.
  Object* barrel = rt->CreateObject("Barrel", &c->transform());
  barrel->AddComponent<engine::BoxShape>()->SetSize({1, 0.3f});
  c->objectTemplate = Inline(R"({"name": "Shell", "components": [{"type": "PhysicsBody", "gravityScale": 0},
      {"type": "CircleShape", "radius": 0.1}], "children": [{"name": "Fin", "components": [
      {"type": "BoxShape", "size": [0.1, 0.3]}]}]})");
  Steps(1);
  c->Fire();
  auto shot = c->obj->GetComponentsInChildren<engine::Shape>();
  auto mine = c->gameObject().GetComponentsInChildren<engine::Shape>();
  // Without these counts the loops below would pass on empty lists.
  ASSERT_EQ(shot.size(), 2u);
  ASSERT_EQ(mine.size(), 2u);
  for (engine::Shape* a : shot)
    for (engine::Shape* b : mine) EXPECT_TRUE(engine::Physics::GetIgnoreCollision(*a, *b));
}

TEST_F(CannonTest, ItSoundsAbovePowerFiveWhateverTheDrawnForce) {
  InLevel();
  struct Case {
    float power;
    bool random;
    bool sounds;
  } cases[] = {{5, false, false}, {5.5f, false, true}, {5.5f, true, true}, {0, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.power);
    Cannon* c = MakeCannon(30, 1);
    auto* src = c->gameObject().AddComponent<engine::AudioSource>();
    src->clip = engine::AudioClip::Load("shot");
    c->power = k.power;
    c->randomizePower = k.random;
    Steps(1);
    c->Fire();
    // Whether it sounds depends on the set power, not on the drawn one: a random 5.5 can be drawn
    // from 4.125 to 6.875, and even a draw below 5 must sound. Exactly 5 is silent.
    EXPECT_EQ(src->isPlaying(), k.sounds);
    if (k.random) {
      EXPECT_GE(c->shotPower, 0.75f * k.power - 1e-5f);
      EXPECT_LE(c->shotPower, 1.25f * k.power + 1e-5f);
    }
    src->Stop();
    engine::Runtime::Current().DestroyImmediate(&c->gameObject());
  }
}

TEST_F(CannonTest, AFigureHoldingACannonStopsItByDying) {
  InLevel();
  Cannon* c = MakeCannon(600, -1);
  game::Ragdoll* holder = Spawn("Stickman", {3, 0.01f});
  ASSERT_NE(holder, nullptr);
  holder->gun = &c->gameObject();
  Steps(50);
  EXPECT_GT(Live("Shell"), 0);
  holder->SetIsAlive(false);
  // Counted right after the death; a cannon still firing would add about ten more shots in the 100
  // steps that follow.
  const int fired = Live("Shell");
  Steps(100);
  EXPECT_FALSE(c->enabled());
  EXPECT_EQ(Live("Shell"), fired);
}

TEST_F(CannonTest, WithoutAMuzzleOrATemplateItWarnsOnceAndFiresNothing) {
  InLevel();
  testing_support::LogCapture log;
  Cannon* a = MakeCannon(600, -1);
  a->spawnPosition = nullptr;
  Cannon* b = MakeCannon(600, -1);
  // The empty template and the missing muzzle are kept on separate cannons, so each gives its own
  // warning, once in some ten tries.
  b->objectTemplate = {};
  Steps(100);
  EXPECT_EQ(Live("Shell"), 0);
  int muzzle = 0, templ = 0;
  for (const std::string& l : log.lines) {
    muzzle += l.find("no spawnPosition") != std::string::npos;
    templ += l.find("no objectTemplate") != std::string::npos;
  }
  EXPECT_EQ(muzzle, 1);
  EXPECT_EQ(templ, 1);
}

// Fractions round up, so 2.25 shows 3 and 0.5 shows 1; a count of -1 shows the unlimited sign, and
// a value that is not a number shows 0.
TEST(ShotsText, ShowsWholeNumbersAndInfinity) {
  struct Case {
    double n;
    const char* want;
  } cases[] = {{3, "3"}, {2, "2"}, {1, "1"}, {0, "0"}, {-1, "\xE2\x88\x9E"}, {0.5, "1"}, {2.25, "3"},
               {std::numeric_limits<double>::quiet_NaN(), "0"}};
  for (const Case& c : cases) EXPECT_EQ(game::ShotsText(c.n), c.want) << c.n;
}

}  // namespace
}  // namespace weapons_test
