// Movers, rotators and sliders on the real physics: the order of a waypoint chain, the
// ends of shuttles and one-way chains, switching from outside, and what a mover with a
// broken chain does.

#include <cmath>

#include "engine/anim/clip_animation.hpp"
#include "engine/audio/audio_source.hpp"
#include "engine/audio/audio_system.hpp"
#include "game/mechanisms/moving_object.hpp"
#include "mechanisms_fixture.hpp"

namespace mechanisms_test {
namespace {

using game::Moover;
using game::MovingObject;
using game::RotatingObject;

class MoverTest : public MechanismTest {
 protected:
  // A kinematic platform with a mover on a chain; speed 200 is 2 units per second.
  MovingObject* Mover(Vec2 at, const std::vector<Vec2>& chain, bool returning, bool selfActive = true,
                      float speed = 200) {
    Object* o = Kinematic("Platform", "Obstacle", at);
    auto* m = o->AddComponent<MovingObject>();
    // Everything is set before the first step, in which a self-active mover starts by itself and
    // would otherwise see the default fields.
    m->waypoints = Waypoints(chain);
    m->returning = returning;
    m->selfActive = selfActive;
    m->speed = speed;
    return m;
  }
  static float FacingY(MovingObject* m) {
    // Brings the angle into -180 to 180, so a tiny negative turn stored as 359.99 reads as -0.01.
    // A half turn may come out with either sign, which is why the tests compare its absolute
    // value.
    return std::remainder(m->transform().localEulerAngles().y, 360.0f);
  }
};

TEST_F(MoverTest, AReturningChainOfTwoShuttlesAndTurnsAroundAtEachEnd) {
  InLevel();
  MovingObject* m = Mover({-2, 2}, {{-2, 2}, {2, 2}}, true);
  // Waypoint 0 first (reached at once), then 1, 0, 1: each end flips the facing.
  std::vector<int> targets;
  std::vector<float> facing;
  float minX = 1e9f, maxX = -1e9f;
  // The target and the facing are recorded in the same step, so each facing is the one the mover
  // has just after its target changed. 14 of 16 units are covered in 7 s, which ends the run
  // before a fifth target.
  for (int i = 0; i < 700; ++i) {  // 7 s at 2 units/s: almost four legs of 4 units
    Steps(1);
    if (targets.empty() || targets.back() != m->curPoint) {
      targets.push_back(m->curPoint);
      facing.push_back(FacingY(m));
    }
    minX = std::min(minX, At(&m->gameObject()).x);
    maxX = std::max(maxX, At(&m->gameObject()).x);
  }
  EXPECT_EQ(targets, (std::vector<int>{1, 0, 1, 0}));
  ASSERT_EQ(facing.size(), 4u);
  EXPECT_NEAR(std::abs(facing[0]), 0, 1e-3) << "no turn on the way out of the start";
  EXPECT_NEAR(std::abs(facing[1]), 180, 1e-3) << "turned at the far end";
  EXPECT_NEAR(std::abs(facing[2]), 0, 1e-3) << "turned back at the near end";
  EXPECT_NEAR(std::abs(facing[3]), 180, 1e-3);
  // A waypoint counts as reached within the distance threshold, so the mover may turn a little
  // short of x 2; the quarter unit allows for that.
  EXPECT_GT(maxX, 2 - 0.25f);
  EXPECT_LT(maxX, 2 + 0.05f) << "never far past the end";
  EXPECT_LT(minX, -2 + 0.25f);
  EXPECT_TRUE(m->active);
}

TEST_F(MoverTest, WithoutTurnAroundItShuttlesFacingOneWay) {
  InLevel();
  MovingObject* m = Mover({-2, 2}, {{-2, 2}, {2, 2}}, true);
  m->turnAround = false;
  for (int i = 0; i < 500; ++i) {
    Steps(1);
    ASSERT_NEAR(FacingY(m), 0, 1e-3) << "step " << i;
  }
  // 5 s are 10 units: two legs of 4 and half of the third, so by then it has been turned at both
  // ends and either way of telling its direction is accepted.
  EXPECT_TRUE(m->reverse || m->curPoint == 1);
}

TEST_F(MoverTest, AOneWayChainStopsAtItsLastWaypointStillAndStaysThere) {
  InLevel();
  MovingObject* m = Mover({0, 2}, {{0, 2}, {1, 2}, {1, 3}}, false);
  auto* anim = m->gameObject().AddComponent<engine::ClipAnimation>();
  Steps(200);  // 2 units of path at 2 units/s: there after about a second
  EXPECT_FALSE(m->active);
  // The index may equal the number of waypoints, and that value means arrived. Code that reads a
  // waypoint by this index has to check it first.
  EXPECT_EQ(m->curPoint, 3) << "one past the end: arrived";
  EXPECT_LE(Vec2::Distance(At(&m->gameObject()), {1, 3}), m->distanceThreshold + 1e-4f);
  EXPECT_EQ(BodyOf(&m->gameObject())->velocity(), (Vec2{0, 0}));
  EXPECT_FALSE(anim->isPlaying());

  // Started again after arriving: there is nowhere left to go, it keeps still.
  const Vec2 rest = At(&m->gameObject());
  // With `selfActive` off, `Activate` can only start the mover and not toggle it, so the inactive
  // state after the call comes from the finished chain.
  m->selfActive = false;
  m->Activate();
  EXPECT_FALSE(m->active);
  Steps(50);
  EXPECT_EQ(At(&m->gameObject()), rest);
  EXPECT_EQ(BodyOf(&m->gameObject())->velocity(), (Vec2{0, 0}));
}

TEST_F(MoverTest, ActivateTogglesASelfActiveMoverWhichResumesTowardsTheSameWaypoint) {
  InLevel();
  MovingObject* m = Mover({0, 2}, {{0, 2}, {4, 2}, {4, 4}}, false);
  // 0.6 s at 2 units/s are 1.2 of the 4 units to waypoint 1, so the mover is stopped in the middle
  // of a leg.
  Steps(60);
  ASSERT_TRUE(m->active);
  ASSERT_EQ(m->curPoint, 1);
  m->Activate();
  EXPECT_FALSE(m->active);
  // The velocity has to be cleared on stopping, since a kinematic body keeps moving at the
  // velocity it was last given.
  EXPECT_EQ(BodyOf(&m->gameObject())->velocity(), (Vec2{0, 0}));
  const Vec2 stopped = At(&m->gameObject());
  Steps(50);
  EXPECT_EQ(At(&m->gameObject()), stopped);
  m->Activate();
  EXPECT_TRUE(m->active);
  EXPECT_EQ(m->curPoint, 1);
  Steps(10);
  EXPECT_GT(At(&m->gameObject()).x, stopped.x) << "on towards waypoint 1";
}

TEST_F(MoverTest, ActivateStartsAnIdleMoverAndLeavesARunningOneRunning) {
  InLevel();
  // `selfActive` decides two things: whether the mover starts by itself, and whether a second
  // `Activate` stops it. Here it is off, so neither happens.
  MovingObject* m = Mover({0, 2}, {{0, 2}, {4, 2}}, true, /*selfActive=*/false);
  Steps(30);
  EXPECT_FALSE(m->active) << "not self-active: waits to be started";
  EXPECT_EQ(At(&m->gameObject()), (Vec2{0, 2}));
  m->Activate();
  EXPECT_TRUE(m->active);
  m->Activate();
  EXPECT_TRUE(m->active) << "starting a running mover changes nothing";
  Steps(30);
  EXPECT_GT(At(&m->gameObject()).x, 0.3f);
}

TEST_F(MoverTest, VelocityScalesWithThePhysicsStepLength) {
  InLevel();
  // speed 1 at steps of 0.01 s: 0.01 units per second.
  MovingObject* m = Mover({0, 2}, {{0, 2}, {5, 2}}, true, true, 1);
  Steps(5);
  EXPECT_NEAR(BodyOf(&m->gameObject())->velocity().x, 0.01f, 1e-6);
  EXPECT_NEAR(BodyOf(&m->gameObject())->velocity().y, 0, 1e-6);
}

TEST_F(MoverTest, WaypointsAreReadAtEveryStepSoAMovingPathCarriesTheMover) {
  InLevel();
  MovingObject* m = Mover({0, 2}, {{0, 2}, {3, 2}}, false);
  // The waypoints hang under this container, so raising it by 2 turns the target (3, 2) into (3,
  // 4). From about (0.4, 2) that is some 3.3 units, 1.65 s of the 2 s that follow.
  Steps(20);
  // The container moves up: the target moves with it.
  m->waypoints->transform().SetPosition({0, 2, 0});
  Steps(200);
  EXPECT_FALSE(m->active);
  EXPECT_NEAR(At(&m->gameObject()).x, 3, 0.25f);
  EXPECT_NEAR(At(&m->gameObject()).y, 4, 0.25f);
}

TEST_F(MoverTest, SelfActiveMoversWaitForALevelButRotatorsDoNot) {
  // No level scene at all.
  MovingObject* m = Mover({0, 2}, {{0, 2}, {4, 2}}, true);
  Object* saw = Kinematic("Saw", "Saw", {3, 3}, {1, 1});
  // The rotator keeps its default speed and direction, and a clockwise turn counts as negative
  // rotation.
  auto* r = saw->AddComponent<RotatingObject>();
  r->selfActive = true;
  Steps(100);
  EXPECT_FALSE(m->active);
  EXPECT_EQ(At(&m->gameObject()), (Vec2{0, 2}));
  EXPECT_TRUE(r->active);
  EXPECT_NEAR(BodyOf(saw)->rotation(), -10, 0.05f) << "clockwise at 10 degrees per second, for 1 s";
}

// Chains the text leaves open or gets wrong: the index never leaves the list and no
// velocity is ever NaN.
TEST_F(MoverTest, BrokenChainsKeepTheMoverStillAndSound) {
  // `startsActive` is compared after the 300 steps, so it holds the state the mover ends in. The
  // one-way chain of one waypoint does start, but has arrived and stopped by then.
  struct Case {
    const char* what;
    std::vector<Vec2> chain;
    bool returning;
    float threshold;
    bool startsActive;
    Vec2 restsAt;
  };
  // In the last case the mover stands on its waypoint and the distance 0 is still not below -1, so
  // it neither arrives nor has a direction. Dividing that zero vector by its length would give
  // NaN.
  const Case cases[] = {
      {"an empty chain never starts", {}, true, 0.2f, false, {0, 2}},
      {"a returning chain of one waypoint goes there and stays", {{1, 2}}, true, 0.2f, true, {1, 2}},
      {"a one-way chain of one waypoint goes there and stops", {{1, 2}}, false, 0.2f, false, {1, 2}},
      {"a threshold below zero is never met: at its waypoint the direction is zero", {{0, 2}}, true, -1.0f,
       true, {0, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a fresh world, so the fixture is taken down and set up again by hand. The
    // runner's own teardown then ends the last case.
    figures_test::FigureTest::TearDown();
    SetUp();
    InLevel();
    testing_support::LogCapture log;
    MovingObject* m = Mover({0, 2}, c.chain, c.returning);
    m->distanceThreshold = c.threshold;
    Steps(300);
    EXPECT_EQ(m->active, c.startsActive);
    const Vec2 v = BodyOf(&m->gameObject())->velocity();
    EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y));
    EXPECT_EQ(v, (Vec2{0, 0}));
    EXPECT_LE(Vec2::Distance(At(&m->gameObject()), c.restsAt), 0.2f + 1e-4f);
    EXPECT_GE(m->curPoint, 0);
    EXPECT_LE(m->curPoint, static_cast<int>(c.chain.size()));
    if (c.chain.empty()) {
      EXPECT_TRUE(log.Contains("no waypoints"));
    }
  }
}

TEST_F(MoverTest, AMoverWithoutABodyWarnsOnceAndStaysStill) {
  InLevel();
  testing_support::LogCapture log;
  Object* o = rt->CreateObject("Bodiless");
  auto* m = o->AddComponent<MovingObject>();
  m->waypoints = Waypoints({{0, 0}, {3, 0}});
  m->selfActive = true;
  Steps(30);
  EXPECT_FALSE(m->active);
  // Counts the lines that name the object instead of all lines, so an unrelated message does not
  // disturb the result.
  EXPECT_EQ(std::count_if(log.lines.begin(), log.lines.end(),
                          [](const std::string& l) { return l.find("Bodiless") != std::string::npos; }),
            1);
}

TEST_F(MoverTest, RotatorsTurnEveryFrameAndAreSwitchedByActivateAndDeactivate) {
  InLevel();
  Object* o = Kinematic("Wheel", "Obstacle", {0, 3}, {1, 1});
  auto* r = o->AddComponent<RotatingObject>();
  r->rotationSpeed = 90;
  r->clockwise = false;
  r->selfActive = true;
  Frames(30);  // half a second of frames
  // Half a second at 90 degrees per second is 45, positive because the turn is counter-clockwise.
  EXPECT_NEAR(BodyOf(o)->rotation(), 45, 0.1f);
  EXPECT_EQ(BodyOf(o)->angularVelocity(), 0) << "set directly: the body does not spin";
  r->Activate();  // self-active and running: stops
  EXPECT_FALSE(r->active);
  Frames(30);
  EXPECT_NEAR(BodyOf(o)->rotation(), 45, 0.1f);
  r->Activate();
  EXPECT_TRUE(r->active);
  r->Deactivate();
  EXPECT_FALSE(r->active);

  Object* idle = Kinematic("Idle", "Obstacle", {3, 3}, {1, 1});
  auto* s = idle->AddComponent<RotatingObject>();
  Frames(5);
  EXPECT_FALSE(s->active);
  s->Activate();
  s->Activate();
  EXPECT_TRUE(s->active) << "not self-active: Activate only starts it";
}

TEST_F(MoverTest, ASawPlaysItsSoundOnEachNewContactOnlyInALevel) {
  // The box falls on the saw from at most 1 unit above it, which takes less than half a second, so
  // 100 steps are enough for a contact. With `playOnAwake` off, playing can come only from that
  // contact.
  auto sawWithBox = [&](float x) {
    Object* saw = Kinematic("Saw", "Saw", {x, 1}, {1, 1});
    auto* src = saw->AddComponent<engine::AudioSource>();
    src->playOnAwake = false;
    src->clip = engine::AudioClip::Load("saw_loop");
    auto* r = saw->AddComponent<RotatingObject>();
    r->selfActive = true;
    Loose("Box", "Box", {x, 2.5f});
    return src;
  };
  // Without a level: touched, silent.
  engine::AudioSource* quiet = sawWithBox(0);
  Steps(100);
  EXPECT_FALSE(quiet->isPlaying());
  EXPECT_FLOAT_EQ(quiet->volume, 0.5f);

  // The second half needs a level from the start, so the world is built anew. `quiet` belonged to
  // the old one and must not be used from here on.
  figures_test::FigureTest::TearDown();
  SetUp();
  InLevel();
  engine::AudioSource* loud = sawWithBox(0);
  // The same setup 6 units away, differing in its tag alone. The distance keeps the two boxes from
  // touching the other rotator.
  Object* wall = Kinematic("Plain", "Obstacle", {6, 1}, {1, 1});
  auto* plain = wall->AddComponent<engine::AudioSource>();
  plain->playOnAwake = false;
  plain->clip = engine::AudioClip::Load("saw_loop");
  wall->AddComponent<RotatingObject>()->selfActive = true;
  Loose("Box", "Box", {6, 2.5f});
  Steps(100);
  EXPECT_TRUE(loud->isPlaying());
  EXPECT_FALSE(plain->isPlaying()) << "only a rotator tagged \"Saw\" sounds";
}

TEST_F(MoverTest, AMooverSlidesOneLegPerHundredStepsAndSwapsItsEnds) {
  InLevel();
  Object* o = rt->CreateObject("Slider");
  o->transform().SetPosition({1, 1, 0});
  auto* mo = o->AddComponent<Moover>();
  mo->posB = {3, 1, 0};
  // One step is a hundredth of the leg: 2 units / 100 = 0.02, so x goes from 1 to 1.02. The
  // starting position serves as the first end of the slide.
  Steps(1);  // start, first step
  EXPECT_NEAR(o->transform().localPosition().x, 1.02f, 1e-4);
  Steps(49);
  EXPECT_NEAR(o->transform().localPosition().x, 2.0f, 1e-3);
  // The leg ends at step 100 or 101 (the summed fractions may fall just short of 1).
  Steps(52);
  // By step 102 the ends have changed places, so the mover is already on its way back from x 3.
  EXPECT_EQ(mo->posA, (Vec3{3, 1, 0}));
  EXPECT_EQ(mo->posB, (Vec3{1, 1, 0}));
  EXPECT_LT(o->transform().localPosition().x, 3.0f) << "no rest at the end of a leg";

  Object* still = rt->CreateObject("Still");
  still->transform().SetPosition({-2, 1, 0});
  auto* ms = still->AddComponent<Moover>();
  // Both ends are the same point, so the position cannot tell a finished leg from one that never
  // ran. The fraction `lerpA` is read for that instead.
  ms->posB = {-2, 1, 0};
  ms->speed = 0.5f;
  Steps(2);
  EXPECT_EQ(still->transform().localPosition(), (Vec3{-2, 1, 0}));
  EXPECT_EQ(ms->lerpA, 0.0f) << "two legs done, ends swapped each time";
}

}  // namespace
}  // namespace mechanisms_test
