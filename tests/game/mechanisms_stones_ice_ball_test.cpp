// Stones, ice riders and the protected ball on the real physics: when a stone launches
// and how fast, when a body rides a platform and how it leaves it, and what loses the
// ball (and so the level) and what does not.

#include <cmath>

#include "engine/particles/particle_effect.hpp"
#include "engine/physics/circle_shape.hpp"
#include "engine/render/sprite_drawer.hpp"
#include "game/mechanisms/ball.hpp"
#include "game/mechanisms/ice.hpp"
#include "game/mechanisms/moving_object.hpp"
#include "game/mechanisms/stone.hpp"
#include "mechanisms_fixture.hpp"

namespace mechanisms_test {
namespace {

using game::Ball;
using game::Ice;
using game::Moover;
using game::Stone;

// ---- stones ----

class StoneTest : public MechanismTest {
 protected:
  // A stone out of gravity's reach, so its launch speed reads exactly.
  Stone* MakeStone(Vec2 at, float mass = 1, float degrees = 0, bool selfActive = true) {
    // The last argument of 0 keeps the stone from falling, so after a launch its vertical speed
    // comes from its direction alone.
    Object* o = Loose("Stone", "Obstacle", at, 0);
    o->transform().SetRotation(engine::Quat::Euler(0, 0, degrees));
    BodyOf(o)->SetMass(mass);
    auto* s = o->AddComponent<Stone>();
    // Set straight after AddComponent and before a step runs, so the stone takes its first
    // decision with the right value.
    s->selfActive = selfActive;
    return s;
  }
  static Vec2 V(Stone* s) { return s->body->velocity(); }
};

TEST_F(StoneTest, ASelfActiveStoneWaitsForPlayAndLaunchesWithinATenthOfASecond) {
  InLevel();
  // The level exists but is switched off, which is a different case from having no level: here the
  // stone must hold back, while without a level it launches at once.
  lm->SetActive(false);  // as before play begins
  Stone* s = MakeStone({0, 3});
  Steps(100);
  EXPECT_FALSE(s->activated);
  EXPECT_EQ(V(s), (Vec2{0, 0}));
  lm->SetActive(true);
  int steps = 0;
  // The cap of 50 turns a stone that never launches into a failed check instead of an endless
  // loop.
  while (!s->activated && steps < 50) {
    Steps(1);
    ++steps;
  }
  EXPECT_TRUE(s->activated);
  EXPECT_LE(steps, 11) << "tested every 0.1 s";
  EXPECT_NEAR(V(s).x, 20, 1e-3);
}

TEST_F(StoneTest, WithoutALevelAStoneLaunchesAtOnce) {
  Stone* s = MakeStone({0, 3});
  Steps(1);
  EXPECT_TRUE(s->activated);
  EXPECT_NEAR(V(s).x, 20, 1e-3);
}

// The launch gives the same speed of 20 to masses 0.2 and 5, so mass drops out of the result. Only
// the turn matters: at 90 degrees the stone's right is (0, 1), which makes (0, 20), and at 180
// degrees it is (-1, 0), which makes (-20, 0).
TEST_F(StoneTest, LaunchSpeedIsForceAlongItsRightWhateverTheMass) {
  struct Case { const char* what; float mass; float degrees; Vec2 v; };
  const Case cases[] = {
      {"light, unturned: to the right", 0.2f, 0, {20, 0}},
      {"heavy, unturned", 5, 0, {20, 0}},
      {"light, turned 90 degrees counter-clockwise: straight up", 0.2f, 90, {0, 20}},
      {"heavy, turned 90 degrees", 5, 90, {0, 20}},
      {"turned 180 degrees: to the left", 1, 180, {-20, 0}},
  };
  InLevel();
  float x = -6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The sum is done in the argument, so from -6 the stones stand at x = -4, -2, 0, 2 and 4, none
    // on the starting place of another. They share one world, and earlier stones are not removed.
    Stone* s = MakeStone({x += 2, 3}, c.mass, c.degrees);
    Steps(12);
    ASSERT_TRUE(s->activated);
    EXPECT_NEAR(V(s).x, c.v.x, 1e-3);
    EXPECT_NEAR(V(s).y, c.v.y, 1e-3);
  }
}

TEST_F(StoneTest, AStoneThatIsNotSelfActiveWaitsForActivateAndEachCallLaunchesAgain) {
  InLevel();
  Stone* s = MakeStone({0, 3}, 1, 0, /*selfActive=*/false);
  Steps(50);
  EXPECT_FALSE(s->activated);
  // Both calls come before the next step and the velocities add up, 20 + 20 = 40. A second call is
  // therefore not ignored just because the stone is already activated.
  s->Activate();
  s->Activate();
  Steps(1);
  EXPECT_NEAR(V(s).x, 40, 1e-3) << "two launches";
}

// ---- ice ----

class IceTest : public MechanismTest {
 protected:
  // A moving platform: kinematic, sliding 4 units to the right and back.
  Object* Platform(const std::string& tag, bool moover, Vec2 at = {-2, 1}) {
    Object* p = Kinematic("Platform", tag, at, {3, 0.3f});
    // Only the far end is set here. With the default place of (-2, 1) it lies at (2, 1).
    if (moover) p->AddComponent<Moover>()->posB = {at.x + 4, at.y, 0};
    return p;
  }
  Ice* Rider(Vec2 at, Object* parent = nullptr) {
    Object* o = Loose("Crate", "Box", at);
    if (parent) o->transform().SetParent(&parent->transform(), true);
    return o->AddComponent<Ice>();
  }
  // A crate that has landed on a moving ice platform (kept in `platform`).
  Ice* Aboard(Object* parent = nullptr) {
    // Callers that go on to destroy the platform or leave it should first assert inMoover, because
    // this helper only waits 30 steps for the landing and does not check that the crate attached.
    platform = Platform("Ice", true);
    Ice* r = Rider({-2, 1.6f}, parent);
    Steps(30);
    return r;
  }
  // Set by Aboard alone. In a test that rebuilds the world in a loop it still points into the old
  // world until Aboard runs again.
  Object* platform = nullptr;
};

TEST_F(IceTest, ABodyLandingOnAMovingIcePlatformRidesAlong) {
  InLevel();
  Object* p = Platform("Ice", true);
  Ice* r = Rider({-2, 1.6f});
  Steps(30);
  ASSERT_TRUE(r->inMoover);
  EXPECT_TRUE(r->collised);
  EXPECT_EQ(r->transform().parent(), &p->transform());
  // The offset is taken once the crate already rides, so the later comparison shows drift during
  // the ride and not the shift made while landing.
  const float offset = At(&r->gameObject()).x - At(p).x;
  Steps(40);
  EXPECT_NEAR(At(&r->gameObject()).x - At(p).x, offset, 0.05f) << "carried, not left behind";
  // The platform started at x = -2, so this proves that it really moved. On a platform standing
  // still the offset check would pass without showing anything.
  EXPECT_GT(At(p).x, -1.0f);
}

TEST_F(IceTest, OnlyAnIcePlatformThatMovesByAMooverCarries) {
  struct Case { const char* what; const char* tag; bool moover; };
  const Case cases[] = {
      {"ice that does not move", "Ice", false},
      {"a moving platform not tagged Ice", "Obstacle", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The framework has run SetUp before the body and will run TearDown after it, so each case
    // tears down first and then sets up. That keeps the calls paired and gives every case a fresh
    // world, with no platform or crate left from the one before.
    figures_test::FigureTest::TearDown();
    SetUp();
    InLevel();
    Platform(c.tag, c.moover);
    Ice* r = Rider({-2, 1.6f});
    Steps(30);
    EXPECT_FALSE(r->inMoover);
    EXPECT_FALSE(r->collised);
    EXPECT_EQ(r->transform().parent(), nullptr);
  }
}

TEST_F(IceTest, UnMooverSetsTheRiderFreeWhereItStandsAndItNeverAttachesAgain) {
  InLevel();
  // A real parent, not null, so the test can tell a crate put back under its old parent from one
  // merely detached.
  Object* holder = rt->CreateObject("Props");
  Ice* r = Aboard(holder);
  ASSERT_TRUE(r->inMoover);
  const Vec3 before = r->transform().position();
  r->UnMoover();
  EXPECT_FALSE(r->inMoover);
  EXPECT_TRUE(r->collised);
  EXPECT_EQ(r->transform().parent(), &holder->transform()) << "back under the parent it had";
  EXPECT_NEAR(Vec3::Distance(r->transform().position(), before), 0, 1e-4);
  // The crate is let go but still lies on the ice, so contacts with the platform go on. The flag
  // collised stays true after the release, and the crate must not attach a second time.
  Steps(60);  // still lying on the platform, touching it anew as it slides
  EXPECT_FALSE(r->inMoover);
  EXPECT_EQ(r->transform().parent(), &holder->transform());
  r->UnMoover();  // not riding: nothing
  EXPECT_EQ(r->transform().parent(), &holder->transform());
}

// Here someone else gives the rider a new parent during the ride. UnMoover must still end the ride
// by clearing inMoover, but must not pull the crate back from the parent it has been given since.
TEST_F(IceTest, UnMooverLeavesARiderThatWasMovedElsewhere) {
  InLevel();
  Ice* r = Aboard();
  ASSERT_TRUE(r->inMoover);
  Object* elsewhere = rt->CreateObject("Elsewhere");
  r->transform().SetParent(&elsewhere->transform(), true);
  r->UnMoover();
  EXPECT_FALSE(r->inMoover);
  EXPECT_EQ(r->transform().parent(), &elsewhere->transform());
}

TEST_F(IceTest, RidersStepOffBeforeTheirPlatformIsRemoved) {
  // Covers removal at once and removal after a wait; the 40 steps below must be long enough for
  // the 0.2 s delay to run out.
  for (float delay : {0.0f, 0.2f}) {
    SCOPED_TRACE(delay);
    figures_test::FigureTest::TearDown();
    SetUp();
    InLevel();
    Object* holder = rt->CreateObject("Props");
    Ice* r = Aboard(holder);
    ASSERT_TRUE(r->inMoover);
    // Refs are taken before Destroy because a raw pointer to a removed object could not be tested
    // afterwards. The platform's ref must turn empty while the rider's stays valid, which would
    // fail if the crate were destroyed as a child of the platform.
    engine::Ref<Object> rider(&r->gameObject());
    engine::Ref<Object> platformRef(platform);
    engine::Destroy(platform, delay);
    Steps(40);
    EXPECT_FALSE(platformRef);
    ASSERT_TRUE(rider) << "the rider stays in the world";
    EXPECT_EQ(rider->transform().parent(), &holder->transform());
    EXPECT_FALSE(rider->GetComponent<Ice>()->inMoover);
    EXPECT_LT(At(rider.get()).y, 1.5f) << "and falls, free";
  }
}

// ---- the ball ----

class BallTest : public MechanismTest {
 protected:
  // A red ball above whatever the test puts below it.
  Ball* MakeBall(Vec2 at) {
    Object* o = rt->CreateObject("Ball");
    o->transform().SetPosition({at.x, at.y, 0});
    o->AddComponent<PhysicsBody>();
    o->AddComponent<engine::CircleShape>()->SetRadius(0.3f);
    // Deliberately unlike the white of the burst template, so the colour of a burst shows whether
    // it came from the ball or from the template.
    o->AddComponent<engine::SpriteDrawer>()->color = engine::Color{0.9f, 0.2f, 0.1f, 1};
    auto* b = o->AddComponent<Ball>();
    b->particlesTemplate = Burst();
    return b;
  }
  static engine::Template Burst() {
    return engine::Template("burst", std::make_shared<const nlohmann::json>(nlohmann::json::parse(R"(
      {"name": "Burst", "components": [{"type": "ParticleEffect", "startColor": "#ffffff", "looping": false}]})")));
  }
  // A trigger shape without a body: the ball passes through it and is only reported as inside,
  // whereas the solid things in these tests come from Kinematic and stop the ball.
  Object* Area(const std::string& tag, Vec2 at, Vec2 size) {
    Object* o = rt->CreateObject(tag);
    o->SetTag(tag);
    o->transform().SetPosition({at.x, at.y, 0});
    auto* s = o->AddComponent<engine::BoxShape>();
    s->SetSize(size);
    s->SetTrigger(true);
    return o;
  }
  static int Bursts() {
    int n = 0;
    // Destroyed objects can still be listed, so they are skipped; otherwise a burst on its way out
    // would be counted.
    for (Object* o : engine::Runtime::Current().AllObjects())
      if (!o->IsDestroyed() && o->name() == "Burst") ++n;
    return n;
  }
};

// The same tag can count in one form and not in the other: Saw loses the level both as an area and
// as a solid body, LevelBounds only as an area. A change to one of the two paths in Ball has to
// keep this table true.
TEST_F(BallTest, WhatTheBallFallsIntoOrOntoDecidesWhetherTheLevelIsLost) {
  struct Case { const char* what; const char* tag; bool trigger; bool lost; };
  const Case cases[] = {
      {"out of the level", "LevelBounds", true, true},
      {"into a saw's area", "Saw", true, true},
      {"onto a saw", "Saw", false, true},
      {"onto an obstacle", "Obstacle", false, false},
      {"through some other area", "Water", true, false},
      {"onto a level-bounds body (only its area counts)", "LevelBounds", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    figures_test::FigureTest::TearDown();
    SetUp();
    InLevel();
    if (c.trigger)
      Area(c.tag, {0, 1}, {3, 1});
    else
      Kinematic("Below", c.tag, {0, 1}, {3, 0.5f});
    // Held as a Ref because in the lost cases the ball is gone when the checks run, and the
    // emptied Ref is itself the result.
    engine::Ref<Ball> ball = MakeBall({0, 2.5f});
    Steps(100);
    EXPECT_EQ(lm->GameOver(), c.lost);
    EXPECT_EQ(!ball, c.lost) << "a lost ball is removed";
    EXPECT_EQ(Bursts(), c.lost ? 1 : 0);
    if (c.lost) {
      EXPECT_FALSE(lm->Active());
    }
  }
}

TEST_F(BallTest, TheBurstHasTheBallsColourWhateverTheTemplateSays) {
  InLevel();
  Area("LevelBounds", {0, 1}, {3, 1});
  MakeBall({0, 2.5f});
  Steps(100);
  auto* fx = rt->FindObject("Burst")->GetComponent<engine::ParticleEffect>();
  ExpectNear(fx->startColor, engine::Color{0.9f, 0.2f, 0.1f, 1});
}

TEST_F(BallTest, OnceTheLevelIsDecidedNothingMoreHappensToTheBall) {
  struct Case { const char* what; bool won; };
  for (const Case& c : {Case{"won", true}, Case{"lost", false}}) {
    SCOPED_TRACE(c.what);
    figures_test::FigureTest::TearDown();
    SetUp();
    InLevel();
    Area("LevelBounds", {0, 1}, {3, 1});
    // Placed below the bounds area, so the falling ball goes through the area first and then meets
    // the saw. Both would lose an undecided level, and neither may do anything here.
    Kinematic("Saw", "Saw", {0, 0.2f}, {3, 0.3f});
    // The result is set before the ball exists, so no contact can come ahead of it.
    if (c.won)
      lm->SetCompleted(true);
    else
      lm->SetGameOver(true);
    engine::Ref<Ball> ball = MakeBall({0, 2.5f});
    Steps(150);
    ASSERT_TRUE(ball);
    EXPECT_EQ(lm->Completed(), c.won);
    EXPECT_EQ(lm->GameOver(), !c.won) << "a won level is never turned into a loss";
    EXPECT_EQ(Bursts(), 0);
  }
}

TEST_F(BallTest, FireReachesTheBallDuringPlayButNotAfterAWin) {
  // A flame below the ball that sprays upwards, its particles colliding.
  auto flame = [&]() {
    Object* f = rt->CreateObject("Flame");
    f->SetTag("Fire");
    f->transform().SetPosition({0, 0.5f, 0});
    auto* fx = f->AddComponent<engine::ParticleEffect>();
    fx->collisionEnabled = true;
    fx->rateOverTime = 60;
    // At speed 6 for 1 s a particle can climb about 6 units. The ball's underside is at 2.5 - 0.3
    // = 2.2, only 1.7 above the flame, so hits begin after roughly 0.3 s, well inside the run.
    fx->startSpeed = engine::FloatRange{6};
    fx->startLifetime = engine::FloatRange{1};
    fx->spread = 0;
  };
  InLevel();
  flame();
  Object* ball = &MakeBall({0, 2.5f})->gameObject();
  // Without gravity the ball hangs in the flame's path, so particles are the only thing that can
  // reach it.
  BodyOf(ball)->SetGravityScale(0);
  engine::Ref<Object> ref(ball);
  Steps(100);
  EXPECT_TRUE(lm->GameOver());
  EXPECT_FALSE(ref);

  figures_test::FigureTest::TearDown();
  SetUp();
  InLevel();
  // The one difference from the first half: same flame and same ball, but the level is already
  // won. A surviving ball is thus due to the win and not to a flame that missed.
  lm->SetCompleted(true);
  flame();
  Object* safe = &MakeBall({0, 2.5f})->gameObject();
  BodyOf(safe)->SetGravityScale(0);
  engine::Ref<Object> kept(safe);
  Steps(100);
  EXPECT_TRUE(lm->Completed());
  EXPECT_FALSE(lm->GameOver());
  EXPECT_TRUE(kept);
}

TEST_F(BallTest, TwoSawsAtOnceBurstTheBallOnce) {
  InLevel();
  // The two areas mirror each other about x = 0, where the ball comes down, so it enters both
  // together. The second report must find the ball already lost and make no second burst.
  Area("Saw", {-0.3f, 1}, {0.6f, 1});
  Area("Saw", {0.3f, 1}, {0.6f, 1});
  MakeBall({0, 2.5f});
  Steps(100);
  EXPECT_EQ(Bursts(), 1);
  EXPECT_TRUE(lm->GameOver());
}

TEST_F(BallTest, ABallWithoutASpriteBurstsInTheTemplatesColour) {
  InLevel();
  Area("LevelBounds", {0, 1}, {3, 1});
  Ball* b = MakeBall({0, 2.5f});
  // Removed before the ball touches anything, so there is no colour to copy and the template's
  // #ffffff, that is (1, 1, 1, 1), must remain.
  engine::Destroy(b->gameObject().GetComponent<engine::SpriteDrawer>());
  Steps(100);
  EXPECT_TRUE(lm->GameOver());
  ASSERT_EQ(Bursts(), 1);
  ExpectNear(rt->FindObject("Burst")->GetComponent<engine::ParticleEffect>()->startColor, engine::Color{1, 1, 1, 1});
}

TEST_F(BallTest, WithoutALevelOrABurstTheBallStillGoesQuietly) {
  // Opened before the ball can burst, so that the message is caught. InLevel is left out on
  // purpose: the ball has to be removed with neither a level to lose nor a burst to make.
  testing_support::LogCapture log;
  Area("LevelBounds", {0, 1}, {3, 1});
  Ball* b = MakeBall({0, 2.5f});
  b->particlesTemplate = {};
  engine::Ref<Ball> ball(b);
  Steps(100);
  EXPECT_FALSE(ball);
  EXPECT_EQ(Bursts(), 0);
  EXPECT_TRUE(log.Contains("Ball bursts without its particlesTemplate"));
}

}  // namespace
}  // namespace mechanisms_test
