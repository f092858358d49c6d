// Gravity switches and portals on the real physics and the shipped templates, with a
// fixed frame time: when gravity turns and what the counter shows, gravity put back when
// a switch goes, and what a portal moves, where to, and what it leaves alone.

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/physics/hinge_joint.hpp"
#include "game/level/mechanism_check.hpp"
#include "game/mechanisms/triggers.hpp"
#include "game/mechanisms/gravity_controller.hpp"
#include "game/mechanisms/portal.hpp"
#include "game/player/bullet.hpp"
#include "engine/render/trail_drawer.hpp"
#include "mechanisms_fixture.hpp"
#include "support/offscreen_view.hpp"

namespace mechanisms_test {
namespace {

using game::GravityController;
using game::Portal;

// ---- gravity switches ----

class GravitySwitchTest : public MechanismTest {
 protected:
  // The shipped template at a point, its controller given the vectors (when any).
  GravityController* Switch(Vec2 at, std::vector<Vec2> vectors = {}) {
    // Returns null when the template cannot be made or holds no controller, so callers that assert
    // get a clean failure. An empty `vectors` keeps the template's own list; a list that is really
    // empty has to be set by the caller afterwards. The vectors go in before any frame runs, so
    // the controller's first frame already applies them.
    Object* o = engine::Instantiate("GravitySwitch", Vec3{at.x, at.y, 0}, engine::Quat{});
    if (!o) return nullptr;
    auto* g = o->GetComponentInChildren<GravityController>();
    if (g && !vectors.empty()) g->gravityVectors = std::move(vectors);
    return g;
  }
  static Vec2 Gravity() { return engine::Physics::gravity(); }
  // The controller sits on the arrow object itself, so its own up axis in the world is the
  // direction the arrow points.
  static Vec2 ArrowUp(const GravityController* g) { return g->transform().up().xy(); }
  // Frames of a quarter second: exact in binary, so the timer reads whole sums.
  void Quarters(int n) { Frames(n, 0.25); }

  // This test's assets with a project file of its own whose gravity is (0, -5).
  void ConfigureGravityFive() {
    namespace fs = std::filesystem;
    // `fs::remove` takes away a single entry: a symbolic link goes without its target being
    // touched, while a directory with content would make it throw. A real directory then takes its
    // place, so the edit below changes this test's copy and not the shipped config.
    const fs::path config = assets / "config";
    fs::remove(config);
    fs::create_directory(config);
    // The other config files are copied unchanged, as the project needs more than its gravity. The
    // copy is flat: a subdirectory here would make `copy_file` throw.
    for (const auto& f : fs::directory_iterator(fs::path(RICOSHOT_ASSETS_DIR) / "config"))
      fs::copy_file(f.path(), config / f.path().filename());
    auto j = nlohmann::json::parse(std::ifstream(config / "project.json"));
    j["physics"]["gravity"] = {0, -5};
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. The project file is therefore complete on disk before the runtime is pointed at the
    // assets again.
    std::ofstream(config / "project.json") << j.dump();
    rt->SetAssetsDir(assets);
  }
};

// The timer has to exceed the interval, not just reach it. With 5 s and quarter-second frames,
// frame 20 reads exactly 5 and holds; frame 21 reads 5.25 and flips. The timer then starts at 0,
// so the extra 0.25 s is dropped and not carried into the next interval.
TEST_F(GravitySwitchTest, FlipsEachIntervalFirstInTheFrameThatPassesIt) {
  InLevel();
  GravityController* g = Switch({0, 3});
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->gravityVectors, (std::vector<Vec2>{{0, -9.81f}, {0, 9.81f}})) << "the template's vectors";
  EXPECT_FLOAT_EQ(g->interval, 5);
  Object* box = Loose("Crate", "Box", {4, 3});
  // A frame of zero length lets the controller start and apply its first vector while the timer
  // stays at 0, which keeps the count of quarters below exact.
  Frames(1, 0.0);  // starts the switch without time passing
  EXPECT_EQ(Gravity(), (Vec2{0, -9.81f}));
  EXPECT_NEAR(ArrowUp(g).y, -1, 1e-5) << "the arrow points where things fall";

  Quarters(20);  // exactly 5 s: not more than the interval yet
  EXPECT_EQ(Gravity(), (Vec2{0, -9.81f}));
  EXPECT_EQ(g->curVectorIndex, 0);
  Quarters(1);
  EXPECT_EQ(Gravity(), (Vec2{0, 9.81f}));
  EXPECT_EQ(g->curVectorIndex, 1);
  EXPECT_FLOAT_EQ(g->timer, 0);
  EXPECT_NEAR(ArrowUp(g).y, 1, 1e-5);
  EXPECT_NEAR(ArrowUp(g).x, 0, 1e-5);
  // Taken after the flip, so the rise is measured under the new gravity alone. From rest, one
  // second at 9.81 would lift the crate about 4.9 units, well over the 1 unit asked for.
  const float low = At(box).y;
  Quarters(4);
  EXPECT_GT(At(box).y, low + 1) << "the crate falls upwards";

  // Four quarters have already run since the flip, and 4 + 17 = 21 quarters are 5.25 s, the first
  // frame past the interval again. The index wraps from the last vector to 0.
  Quarters(17);  // 5.25 s after the first flip: back to the first vector
  EXPECT_EQ(Gravity(), (Vec2{0, -9.81f}));
  EXPECT_EQ(g->curVectorIndex, 0);
}

TEST_F(GravitySwitchTest, ArrowTurnsAlongEveryVector) {
  struct Case { Vec2 g; float angle; };
  // The angle is the turn about z that brings an upward arrow onto the vector: its direction in
  // degrees less 90. For (3, 3) that is 45 - 90 = -45, and for (0, -9.81) it is -90 - 90 = -180.
  // The sign matters, as the numbers are compared directly and +180 would fail.
  const Case cases[] = {{{0, -9.81f}, -180}, {{0, 9.81f}, 0}, {{5, 0}, -90}, {{-5, 0}, 90}, {{3, 3}, -45}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "g " << c.g.x << "," << c.g.y);
    EXPECT_NEAR(GravityController::IndicatorAngle(c.g), c.angle, 1e-3);
  }
  InLevel();
  // The second vector is (-3, 3), of length about 4.24, so the arrow's unit direction is (-0.707,
  // 0.707). The 21 quarters below are what it takes to pass the template's 5 s and reach it.
  GravityController* g = Switch({0, 3}, {{5, 0}, {-3, 3}});
  Frames(1, 0.0);
  EXPECT_NEAR(ArrowUp(g).x, 1, 1e-5);
  Quarters(21);
  EXPECT_NEAR(ArrowUp(g).x, -std::sqrt(0.5f), 1e-5);
  EXPECT_NEAR(ArrowUp(g).y, std::sqrt(0.5f), 1e-5);
}

// With a single vector the index wraps onto itself, so gravity looks constant and the counter is
// the sign that the cycle still runs and restarts.
TEST_F(GravitySwitchTest, OneVectorHoldsWhileTheCounterRunsDownAndStartsAgain) {
  InLevel();
  GravityController* g = Switch({0, 3}, {{0, -4}});
  auto* text = g->timerTextMesh.get();
  ASSERT_NE(text, nullptr) << "the template's countdown";
  Frames(1, 0.0);
  // Seconds left + 0.499, rounded: a started second counts whole.
  const char* expected[] = {"5", "5", "5", "4", "4", "4", "4", "3", "3", "3", "3", "2",
                            "2", "2", "2", "1", "1", "1", "1", "0", "0", "5", "5", "5"};
  // After 0.75 s, 4.25 + 0.499 = 4.749 rounds to 5; after 1 s, 4.499 rounds to 4. At 5.25 s the
  // text is still "0", because it is made from the time left before the timer goes back to 0. The
  // next frame, 0.25 s into the new cycle, shows "5".
  for (int i = 0; i < static_cast<int>(std::size(expected)); ++i) {
    Quarters(1);
    EXPECT_EQ(text->text, expected[i]) << "after " << (i + 1) * 0.25 << " s";
    EXPECT_EQ(g->timerString, text->text);
    EXPECT_EQ(Gravity(), (Vec2{0, -4}));
  }
}

TEST_F(GravitySwitchTest, CountdownRoundsHalvesAwayFromZeroAndNeverShowsANegative) {
  struct Case { float value; const char* shown; };
  // The halves 2.5 and 0.5 tell rounding away from zero from rounding to even, which would give 2
  // and 0. Values below zero must come out as a plain "0", without a minus sign even for -0.4, and
  // a million is written in digits, not with an exponent. NaN and minus infinity also end as "0".
  const Case cases[] = {
      {2.5f, "3"},   {0.5f, "1"},   {1.5f, "2"},       {3.49f, "3"},  {0.49f, "0"},       {4.2f + 0.499f, "5"},
      {4 + 0.499f, "4"}, {0, "0"},  {-0.4f, "0"},      {-0.5f, "0"},  {-2.5f, "0"},       {-1e9f, "0"},
      {1e6f, "1000000"}, {NAN, "0"}, {-INFINITY, "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(GravityController::CountdownText(c.value), c.shown) << c.value;

  // An interval below zero (refused by the level check) is always past: 0 on the counter.
  InLevel();
  GravityController* g = Switch({0, 3}, {{0, -4}});
  // The timer is past -3 from the start, so the time left is negative: after a third of a second
  // it is about -3.33, and the 0.499 added does not bring it up to zero. The text must clamp
  // instead of showing "-3".
  g->interval = -3;
  Frames(1, 0.0);
  Frames(1, 1.0 / 3);
  EXPECT_EQ(g->timerString, "0");
}

TEST_F(GravitySwitchTest, AnEmptyListDoesNothingAndSaysSoOnce) {
  InLevel();
  // A gravity that neither the project nor the template uses, so a stray write from the
  // controller, or a needless restore, would show.
  engine::Physics::SetGravity({1, -2});
  testing_support::LogCapture log;
  GravityController* g = Switch({0, 3});
  // Emptied before the first frame, so the controller starts with nothing to apply. The log
  // capture is already open at this point and catches the warning whenever it comes.
  g->gravityVectors.clear();
  const float turn = g->transform().eulerAngles().z;
  // 7.5 s is well past the 5 s interval: a controller that still ran its timer would have tried to
  // flip by now, and one that warned every frame would leave 30 lines.
  Quarters(30);
  EXPECT_EQ(Gravity(), (Vec2{1, -2}));
  EXPECT_EQ(g->timerTextMesh->text, "5") << "the counter keeps its authored text";
  EXPECT_FLOAT_EQ(g->transform().eulerAngles().z, turn);
  // Switching off restores the project's gravity for a controller that has set its own. This one
  // has not, so the (1, -2) set from outside has to stay.
  g->SetEnabled(false);
  EXPECT_EQ(Gravity(), (Vec2{1, -2})) << "a switch that never set gravity leaves it alone";
  EXPECT_EQ(log.lines.size(), 1u) << testing::PrintToString(log.lines);
  EXPECT_TRUE(log.Contains("GravityController has no gravityVectors"));
}

TEST_F(GravitySwitchTest, SwitchedOffRemovedOrLeftTheProjectGravityComesBack) {
  // With the project at (0, -5), a restore that fell back on a fixed (0, -9.81), or left one of
  // the switch's vectors in place, could not pass for the right one.
  ConfigureGravityFive();
  const Vec2 project{0, -5};
  struct Case { const char* what; std::function<void(GravityController*)> end; };
  const Case cases[] = {
      {"switched off", [](GravityController* g) { g->SetEnabled(false); }},
      {"off by a scene action",
       [](GravityController* g) { EXPECT_TRUE(g->gameObject().SendMessage("Deactivate", {}, true)); }},
      {"its object switched off", [](GravityController* g) { g->gameObject().SetActive(false); }},
      {"removed",
       [this](GravityController* g) {
         // The frame after `Destroy` lets a removal that is put off to the end of the frame take
         // place before gravity is read. It has zero length, so no timer moves.
         engine::Destroy(&g->gameObject());
         Frames(1, 0.0);
       }},
      {"the level scene left", [this](GravityController*) { InLevel(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case begins in a freshly entered level, and the check that follows shows that nothing
    // of the previous case's gravity is carried over.
    InLevel();
    EXPECT_EQ(Gravity(), project);
    GravityController* g = Switch({0, 3}, {{3, 0}, {0, 7}});
    // The 21st quarter flips to the second vector and the 22nd is 0.25 s into it. Ending the
    // switch there shows that the project's value comes back, not the switch's first vector.
    Quarters(22);
    ASSERT_EQ(Gravity(), (Vec2{0, 7}));
    c.end(g);
    EXPECT_EQ(Gravity(), project);
  }
}

TEST_F(GravitySwitchTest, SwitchedOnAgainItTakesUpItsVectorAndCycle) {
  InLevel();
  GravityController* g = Switch({0, 3}, {{3, 0}, {0, 7}});
  Quarters(22);  // on the second vector, 0.25 s into it
  g->gameObject().SendMessage("Deactivate", {}, true);
  // Ten seconds, two whole intervals: a timer that kept counting while off would have flipped or
  // at least moved from 0.25.
  Quarters(40);
  EXPECT_EQ(Gravity(), (Vec2{0, -9.81f}));
  EXPECT_FLOAT_EQ(g->timer, 0.25f) << "its time stands still while it is off";
  ASSERT_TRUE(g->gameObject().SendMessage("Activate", {}, true));
  EXPECT_EQ(Gravity(), (Vec2{0, 7}));
  // The kept 0.25 s plus 20 quarters make 5.25 s, just past the interval, so it flips. Had the
  // timer started again at 0, it would read exactly 5 and still hold (0, 7).
  Quarters(20);
  EXPECT_EQ(Gravity(), (Vec2{3, 0}));
}

TEST_F(GravitySwitchTest, TwoSwitchesOverwriteEachOtherAndTheLastOffRestores) {
  InLevel();
  GravityController* a = Switch({-3, 3}, {{1, 0}});
  Frames(1, 0.0);
  // The second switch starts in a later frame than the first, so the order of their writes is
  // fixed and the last one made, (0, 2), stands.
  GravityController* b = Switch({3, 3}, {{0, 2}});
  Frames(1, 0.0);
  EXPECT_EQ(Gravity(), (Vec2{0, 2}));
  // Gravity is one shared value with no record of who set it. Switching `a` off puts the project's
  // gravity back although `b` is still on, and `b` does not write its vector again at that moment.
  a->SetEnabled(false);
  EXPECT_EQ(Gravity(), (Vec2{0, -9.81f}));
  b->SetEnabled(false);
  EXPECT_EQ(Gravity(), (Vec2{0, -9.81f}));
}

// ---- portals ----

class PortalTest : public MechanismTest {
 protected:
  // The shipped pair: PortalA at `a`, PortalB at `b`.
  void Pair(Vec2 a, Vec2 b) {
    Object* pair = engine::Instantiate("PortalPair", Vec3{}, engine::Quat{});
    ASSERT_NE(pair, nullptr);
    Object* pa = Child(*pair, "PortalA");
    Object* pb = Child(*pair, "PortalB");
    ASSERT_TRUE(pa && pb);
    // The two portals are moved one by one in world coordinates after the pair is made, so a test
    // can choose both places freely. Moving them leaves the links between them alone, which the
    // last two asserts confirm.
    pa->transform().SetPosition({a.x, a.y, 0});
    pb->transform().SetPosition({b.x, b.y, 0});
    A = pa->GetComponent<Portal>();
    B = pb->GetComponent<Portal>();
    ASSERT_EQ(A->portalTarget.get(), B);
    ASSERT_EQ(B->portalTarget.get(), A);
  }
  // The shipped bullet at `at`, flying along `dir` (a unit vector).
  Object* FireBullet(Vec2 at, Vec2 dir) {
    // The bullet flies along its own up axis, so the turn is the direction's angle in degrees less
    // 90: flying right, (1, 0), gives 0 - 90 = -90.
    const float turn = std::atan2(dir.y, dir.x) * 57.29578f - 90;
    return engine::Instantiate("Bullet", Vec3{at.x, at.y, 0}, engine::Quat::Euler(0, 0, turn));
  }
  // Runs 0.01 s frames until `o` jumps by more than `jump` in one frame (or `max` frames
  // pass); its position just before and just after.
  std::pair<Vec2, Vec2> UntilJump(Object* o, float jump = 1, int max = 300) {
    // A threshold of 1 sits well above ordinary flight: in 0.01 s a bullet at 18 units/s covers
    // 0.18 and a crate at 6 covers 0.06. When nothing jumps, the same position comes back twice,
    // so callers detect a miss by comparing the two.
    Vec2 before = At(o);
    for (int i = 0; i < max; ++i) {
      Steps(1);
      const Vec2 now = At(o);
      if ((now - before).Magnitude() > jump) return {before, now};
      before = now;
    }
    return {before, before};
  }
  // Plain pointers into the scene, set by `Pair` and null before it. The scene owns the portals,
  // so these are good only as long as the pair exists.
  Portal* A = nullptr;
  Portal* B = nullptr;
};

TEST_F(PortalTest, ABulletKeepsItsOffsetAndRicochetsOnAfterIt) {
  InLevel();
  Pair({-2, 3}, {3, 1});
  // The wall's near face is at x 5.8 and it reaches from y -0.7 to 3.3, so it stands across the
  // bullet's path at y 1.3.
  Block("Wall", "Obstacle", {6, 1.3f}, {0.4f, 4});
  Object* shot = FireBullet({-6, 3.3f}, {1, 0});
  ASSERT_NE(shot, nullptr);
  engine::Ref<Object> alive(shot);
  auto [before, after] = UntilJump(shot);
  // Entered 0.3 above A's centre: leaves 0.3 above B's, flying on to the right.
  EXPECT_NEAR(A->enterPoint.y, 0.3f, 1e-4);
  EXPECT_NEAR(after.y, 1.3f, 1e-3);
  // The offset is carried over unchanged, not mirrored. The bullet comes in from the left, so
  // `enterPoint.x` is negative and it appears just left of B's centre, then crosses B itself. B
  // must be resting then, or it would send the bullet straight back.
  EXPECT_NEAR(after.x - 3, A->enterPoint.x, 1e-3) << "the same side offset at the target";
  EXPECT_LT(A->enterPoint.x, 0);
  EXPECT_GT(before.x, -2.6f);
  EXPECT_NEAR(BodyOf(shot)->velocity().x, 18, 1e-3);
  EXPECT_NEAR(BodyOf(shot)->velocity().y, 0, 1e-3);
  EXPECT_FALSE(A->active);
  EXPECT_FALSE(B->active);
  // It reaches the wall beyond B and bounces back at full speed, passing B again once
  // its rest is over: back through to A's side.
  Steps(20);
  // From the exit near B to the wall is about 3 units, some 0.17 s at 18 units/s. The 0.2 s just
  // run cover the bounce and the portals' 0.1 s rest, yet leave the bullet to the right of B, so
  // its second crossing is still to come.
  ASSERT_TRUE(alive);
  EXPECT_NEAR(BodyOf(shot)->velocity().x, -18, 1e-2) << "ricocheted off the wall";
  EXPECT_TRUE(A->active);
  auto [b2, a2] = UntilJump(shot);
  // B was entered at 0.3 above its centre, so A's centre at y 3 gives 3.3. Coming from the right,
  // the bullet leaves on A's right side, which bounds x from below the centre by no more than the
  // portal's own reach.
  EXPECT_NEAR(a2.y, 3.3f, 1e-3) << "back out of A at its offset";
  EXPECT_LT(a2.x, -1.5f);
  EXPECT_NEAR(BodyOf(shot)->velocity().x, -18, 1e-2);
}

TEST_F(PortalTest, ACrateWithTheSameOffsetComesOutAtTheCentreMovingAsItWas) {
  InLevel();
  Pair({-2, 3}, {3, 1});
  Object* crate = Loose("Crate", "Box", {-5, 3.3f}, 0);
  // Without angular drag the spin stays at 90 by itself, so a different value after the passage
  // could come from nothing but the portal.
  BodyOf(crate)->SetAngularDrag(0);
  BodyOf(crate)->SetVelocity({6, 0});
  BodyOf(crate)->SetAngularVelocity(90);
  const auto [before, after] = UntilJump(crate);
  ASSERT_NE(before, after) << "it went through";
  // The tolerance is one frame of travel, 6 x 0.01 = 0.06, and a little more, as the crate may
  // have moved on by the time it is read. The 0.3 offset in y is gone: unlike a bullet, a crate is
  // put at the centre.
  EXPECT_NEAR(after.x, 3, 0.07f);
  EXPECT_NEAR(after.y, 1, 0.01f);
  EXPECT_NEAR(BodyOf(crate)->velocity().x, 6, 1e-2);
  EXPECT_NEAR(BodyOf(crate)->angularVelocity(), 90, 1e-2);
}

TEST_F(PortalTest, ATrailIsClearedSoNoStreakJoinsTheTwoEnds) {
  InLevel();
  Pair({-2, 3}, {3, -6});
  Object* shot = FireBullet({-6, 3}, {1, 0});
  Object* tail = rt->CreateObject("Tail", &shot->transform());
  auto* trail = tail->AddComponent<engine::TrailDrawer>();
  // The bullet needs about 0.2 s to reach A, so with points lasting 1 s the whole approach would
  // still be in the trail after the jump if it were not cleared.
  trail->time = 1;
  auto [before, after] = UntilJump(shot);
  ASSERT_NE(before, after);
  ASSERT_FALSE(trail->positions.empty());
  for (const Vec3& p : trail->positions)
    EXPECT_LT((p.xy() - after).Magnitude(), 0.5f) << "every point of the trail is at the exit";
  Steps(10);
  EXPECT_GT(trail->positions.size(), 2u) << "it draws on from there";
  EXPECT_GT(trail->positions.front().y, -6.5f);
}

TEST_F(PortalTest, UnlistedTagsPassThroughUnchanged) {
  InLevel();
  Pair({-2, 3}, {3, 1});
  // "Obstacle" is not in the template's list of tags. The rock flies through A's centre, so it is
  // the tag and not a miss that keeps it from being moved.
  Object* rock = Loose("Rock", "Obstacle", {-4, 3}, 0);
  BodyOf(rock)->SetVelocity({6, 0});
  // 1.2 s at 6 units/s carry the rock 7.2 units, from x -4 to about 3.2, well beyond A.
  auto [before, after] = UntilJump(rock, 1, 120);
  EXPECT_EQ(before, after) << "it never jumped";
  EXPECT_GT(At(rock).x, 2) << "it flew on through";
  // A body that is turned away must not start the rest, or it would shut the portal for the next
  // one that may pass.
  EXPECT_TRUE(A->active);
}

TEST_F(PortalTest, OfTwoEntriesWithinItsRestOnlyTheFirstIsMoved) {
  InLevel();
  Pair({-2, 3}, {3, -6});
  Object* first = Loose("First", "Box", {-2.6f, 3.3f}, 0);
  Object* second = Loose("Second", "Box", {-3.0f, 2.7f}, 0);
  BodyOf(first)->SetVelocity({6, 0});
  BodyOf(second)->SetVelocity({6, 0});  // enters 0.07 s after the first
  // In 0.12 s the second box has moved 0.72 units, from -3.0 to about -2.28: inside A's reach, but
  // within the 0.1 s rest that the first box started.
  Steps(12);
  EXPECT_LT(At(first).y, -5) << "the first went through";
  EXPECT_GT(At(second).y, 2) << "the second arrived while the portals rested";
  EXPECT_GT(At(second).x, -2.5f);
  Steps(10);
  EXPECT_TRUE(A->active) << "rested 0.1 s, then open again";
  Object* third = Loose("Third", "Box", {-3, 3}, 0);
  BodyOf(third)->SetVelocity({6, 0});
  Steps(20);
  EXPECT_LT(At(third).y, -5);
}

TEST_F(PortalTest, AFigureArrivesWholeWithEveryPartMovedAlike) {
  InLevel();
  Pair({0, 1.5f}, {6, 4});
  A->tags = {"Enemy"};
  B->tags = {};  // B only receives: the figure falls on through it
  game::Ragdoll* figure = Spawn("Stickman", {0, 4.5f});
  ASSERT_NE(figure, nullptr);
  Steps(1);
  figure->OnPhysics();  // limp, so it falls as one jointed body
  Object* torso = Child(figure->gameObject(), "Torso");
  // Positions come in the order of `stickParts`, so the same index means the same part in `before`
  // and `after`.
  auto places = [&] {
    std::vector<Vec2> at;
    for (auto& p : figure->stickParts) at.push_back(At(&p->gameObject()));
    return at;
  };
  // Frame by frame until any part jumps: then every part jumped by the same offset.
  std::vector<Vec2> before = places(), after = before;
  size_t first = before.size();
  // `before` is taken again ahead of each step, so the two lists lie exactly one step apart when a
  // jump is found. A to B is about 6.5 units, far over the threshold of 2, which a falling part
  // does not cover in 0.01 s.
  for (int i = 0; i < 200 && first == before.size(); ++i) {
    before = places();
    Steps(1);
    after = places();
    for (size_t k = 0; k < after.size() && first == before.size(); ++k)
      if ((after[k] - before[k]).Magnitude() > 2) first = k;
  }
  ASSERT_LT(first, before.size()) << "nothing went through";
  const Vec2 offset = after[first] - before[first];
  // All parts jump in the same step, so `first` is just the lowest index and need not be the part
  // that touched A. The one that did is found as the part nearest to B's centre.
  float nearest = 1e9f;
  for (const Vec2& p : after) nearest = std::min(nearest, (p - Vec2{6, 4}).Magnitude());
  EXPECT_LT(nearest, 1e-3f) << "the entering part comes out at B's centre";
  // The tolerance of 0.1 leaves room for each part's own motion during the step, which differs
  // between limbs of a limp figure.
  for (size_t k = 0; k < after.size(); ++k)
    EXPECT_NEAR(((after[k] - before[k]) - offset).Magnitude(), 0, 0.1f) << figure->stickParts[k]->gameObject().name();
  // The jointed parts stay together as it falls on from B.
  Steps(40);
  for (auto& p : figure->stickParts) {
    const Vec2 at = At(&p->gameObject());
    EXPECT_NEAR(at.x, At(torso).x, 1.5f) << p->gameObject().name();
    EXPECT_NEAR(at.y, At(torso).y, 1.5f) << p->gameObject().name();
    // A stands at x 0 and B at x 6, so a part left behind would be far below 4.
    EXPECT_GT(at.x, 4) << p->gameObject().name() << " came through";
  }
}

TEST_F(PortalTest, APieceOfALargerBodyTakesTheWholeBody) {
  InLevel();
  Pair({-2, 3}, {3, -6});
  // The body's own tag is not on the list, but the nose, one unit ahead, is tagged "Box". The nose
  // has a shape and no body of its own, so its contact stands for the cart's body.
  Object* cart = Loose("Cart", "Obstacle", {-4.5f, 3}, 0, {0.2f, 0.2f});
  Object* nose = rt->CreateObject("Nose", &cart->transform());
  nose->SetTag("Box");
  nose->transform().SetLocalPosition({1, 0, 0});
  nose->AddComponent<engine::BoxShape>()->SetSize({0.2f, 0.2f});
  BodyOf(cart)->SetVelocity({6, 0});
  const auto [before, after] = UntilJump(cart);
  ASSERT_NE(before, after) << "it went through";
  // The portal places the piece that entered, not the body's origin: the nose comes out at x 3 and
  // the cart one unit behind it, at about 2.
  EXPECT_NEAR(At(nose).x, 3, 0.07f) << "the entering piece comes out at B's centre";
  EXPECT_NEAR(At(nose).y, -6, 0.01f);
  EXPECT_NEAR((At(nose) - At(cart)).x, 1, 1e-4) << "the body came with it";
}

TEST_F(PortalTest, SomethingHeldByTheWorldStaysAndIsNamedOnce) {
  InLevel();
  Pair({-2, 3}, {3, -6});
  Object* pendulum = Loose("Pendulum", "Box", {-3.5f, 3}, 1);
  auto* hinge = pendulum->AddComponent<engine::HingeJoint>();
  // The local anchor (1.5, 1.5) puts the fixed point at (-2, 4.5), right above A. The arm is about
  // 2.12 long, so the lowest point of the swing is near y 2.38, inside A's reach.
  hinge->SetAnchor({1.5f, 1.5f});  // swings through A from a fixed point
  testing_support::LogCapture log;
  Steps(150);
  // The limit is the arm's 2.12 plus slack. Moving the body to B would have put it more than 10
  // units from its anchor and torn at the joint.
  EXPECT_LT((At(pendulum) - Vec2{-2, 4.5f}).Magnitude(), 2.2f) << "still on its hinge";
  EXPECT_EQ(log.lines.size(), 1u) << testing::PrintToString(log.lines);
  EXPECT_TRUE(log.Contains("is held by the world through a joint"));
}

TEST_F(PortalTest, OneWayPairsAndMissingTargets) {
  InLevel();
  Pair({-2, 3}, {3, -6});
  B->portalTarget = nullptr;  // A sends to B; B sends nowhere
  testing_support::LogCapture log;
  Object* first = Loose("First", "Box", {-3, 3}, 0);
  BodyOf(first)->SetVelocity({6, 0});
  Steps(15);
  EXPECT_LT(At(first).y, -5) << "A still sends";
  Steps(10);
  EXPECT_GT(At(first).x, 3.5f) << "and it flies on past B";
  // Two boxes go through B, so the single log line expected at the end shows that the warning is
  // given once for the portal and not once per visitor.
  for (const char* name : {"Back1", "Back2"}) {
    Object* back = Loose(name, "Box", {4, -5.4f}, 0);  // above the first, which flies on
    BodyOf(back)->SetVelocity({-6, 0});
    // 0.4 s at 6 units/s are 2.4 units, from x 4 to about 1.6. Being sent to A instead would show
    // as y near 3.
    Steps(40);
    EXPECT_LT(At(back).x, 2) << name << " passed through B";
    EXPECT_LT(At(back).y, -5) << name;
  }
  EXPECT_EQ(log.lines.size(), 1u) << testing::PrintToString(log.lines);
  EXPECT_TRUE(log.Contains("Portal has no portalTarget"));
}

TEST_F(PortalTest, SetActiveRestsForItsDurationByNameAndAcrossASwitchOff) {
  InLevel();
  Pair({-2, 3}, {3, -6});
  // Called by name, the two arguments travel in one vector: x is the new state, with 0 for off,
  // and y the seconds until it turns to the opposite.
  ASSERT_TRUE(A->gameObject().SendMessage("SetActive", Vec2{0, 0.5f}, true));
  EXPECT_FALSE(A->active);
  Steps(45);
  EXPECT_FALSE(A->active);
  Steps(10);
  EXPECT_TRUE(A->active) << "the opposite of the value, 0.5 s later";
  // The same rule from the other side: a rest set with `true` ends by switching the portal off.
  A->SetActive(true, 0.2f);  // on now, off in 0.2 s
  Steps(25);
  EXPECT_FALSE(A->active);

  // The object goes off before any of the 0.1 s has run. If the end of the rest were lost with the
  // switch-off, the portal would stay closed for good.
  A->SetActive(false, 0.1f);
  A->gameObject().SetActive(false);
  Steps(50);
  A->gameObject().SetActive(true);
  Steps(1);
  EXPECT_TRUE(A->active) << "a rest cut short by a switch-off still ends";
}

TEST_F(PortalTest, TheTemplatesFieldsComeFromTheFile) {
  InLevel();
  Pair({-2, 3}, {3, -6});
  EXPECT_EQ(A->tags, (std::vector<std::string>{"Bullet", "Box", "Enemy"}));
  EXPECT_TRUE(A->active);
  auto* shape = A->gameObject().GetComponent<engine::Shape>();
  ASSERT_NE(shape, nullptr);
  // Being a trigger is what lets unlisted bodies fly through the oval without bouncing off it.
  EXPECT_TRUE(shape->isTrigger());
}

// ---- the templates as a level places them ----

// A level's content written as the designers' guide shows: placed by overrides, the pair
// made one way, a switch with its own vectors, and buttons whose actions reach both.
TEST_F(PortalTest, TheTemplatesPlacedAsALevelDoesPassTheCheckAndAnswerSceneActions) {
  InLevel();
  // References inside actions go by `id`, as in "pp/PortalA", while the lookups below go by object
  // name, as in "PortalPair/PortalA". B's null target and empty tags belong together: with no tags
  // it takes nothing in, so it does not report its missing target.
  const auto j = nlohmann::json::parse(R"({"name": "Worlds", "children": [
    {"id": "pp", "template": "PortalPair",
     "overrides": {"PortalA": {"position": [-4, 2]},
                   "PortalB": {"position": [5, -3], "components": {"Portal": {"portalTarget": null, "tags": []}}}}},
    {"id": "sw", "template": "GravitySwitch", "position": [0, 4],
     "overrides": {"Arrow": {"components": {"GravityController": {"gravityVectors": [[9.81, 0]], "interval": 4}}}}},
    {"id": "close", "name": "Close", "components": [{"type": "ButtonTrigger", "Action": [
       {"target": {"ref": "pp/PortalA"}, "op": "SetActive", "arg": [0, 3]},
       {"target": {"ref": "sw/Arrow"}, "op": "Deactivate"}]}]}
  ]})");
  Object* level = engine::Instantiate(engine::Template("worlds", std::make_shared<const nlohmann::json>(j)),
                                      Vec3{}, engine::Quat{});
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(game::CheckMechanisms(*level), std::vector<std::string>{}) << "the templates pass the level check";
  Portal* a = Child(*level, "PortalPair/PortalA")->GetComponent<Portal>();
  Portal* b = Child(*level, "PortalPair/PortalB")->GetComponent<Portal>();
  auto* g = Child(*level, "GravitySwitch/Arrow")->GetComponent<GravityController>();
  ASSERT_TRUE(a && b && g);
  EXPECT_EQ(At(&a->gameObject()), (Vec2{-4, 2}));
  EXPECT_EQ(At(&b->gameObject()), (Vec2{5, -3}));
  EXPECT_EQ(a->portalTarget.get(), b);
  EXPECT_FALSE(b->portalTarget);
  Frames(1, 0.0);
  EXPECT_EQ(engine::Physics::gravity(), (Vec2{9.81f, 0}));
  EXPECT_FLOAT_EQ(g->interval, 4);

  // The capture opens here so that it covers the two actions and the 3 s after them, not the
  // building of the level.
  testing_support::LogCapture log;
  // The argument [0, 3] closes A now and opens it again after 3 s. The second action switches the
  // gravity controller off, which brings the project's gravity back at once.
  EXPECT_TRUE(Child(*level, "Close")->GetComponent<game::ButtonTrigger>()->Action[0].Invoke());
  EXPECT_TRUE(Child(*level, "Close")->GetComponent<game::ButtonTrigger>()->Action[1].Invoke());
  EXPECT_FALSE(a->active);
  EXPECT_EQ(engine::Physics::gravity(), (Vec2{0, -9.81f}));
  Steps(310);
  EXPECT_TRUE(a->active) << "open again 3 s later";
  EXPECT_TRUE(log.lines.empty()) << testing::PrintToString(log.lines);
}

// ---- how they look ----

class GravityPortalPictureTest : public MechanismTest, protected testing_support::OffscreenView {
 protected:
  static constexpr int kW = 1280, kH = 720;
  void SetUp() override {
    // The runtime has to exist before a view can be opened on it, and `TearDown` closes the view
    // first for the same reason.
    MechanismTest::SetUp();
    ASSERT_TRUE(OpenView(kW, kH));
  }
  void TearDown() override {
    CloseView();
    MechanismTest::TearDown();
  }
  engine::Color Pixel(Vec2 world) const {
    // Reads the last picture rendered, so `RenderToImage` must have run and the camera must not
    // have moved since. The point has to lie inside the view, as the coordinates are not clamped
    // here.
    const Vec3 s = engine::Camera::main()->WorldToScreenPoint({world.x, world.y, 0});
    return image.At(static_cast<int>(s.x), static_cast<int>(s.y));
  }
};

// The switch: a dark dial, a green arrow along gravity, the white count above; the pair:
// a blue and an orange oval.
TEST_F(GravityPortalPictureTest, TheSwitchAndThePairAsAPlayerSeesThem) {
  InLevel();
  Object* sw = engine::Instantiate("GravitySwitch", Vec3{-5, 3, 0}, engine::Quat{});
  ASSERT_NE(sw, nullptr);
  sw->GetComponentInChildren<GravityController>()->gravityVectors = {{-9.81f, 0}};
  Object* pair = engine::Instantiate("PortalPair", Vec3{1, 2, 0}, engine::Quat{});
  ASSERT_NE(pair, nullptr);
  // 3.5 s are left of the template's 5, and 3.5 + 0.499 = 3.999 rounds to 4, the text checked
  // below.
  Frames(90);  // 1.5 s: the counter shows 4
  ASSERT_TRUE(device->RenderToImage(*rt, kW, kH, image));
  SavePicture("gravity_portal.png");

  const engine::Color arrowMiddle = Pixel({-5, 3});
  EXPECT_GT(arrowMiddle.g, 0.6f) << "the green arrow";
  EXPECT_LT(arrowMiddle.r, 0.6f);
  // The wide head is at the left, off the thin shaft's line: it points along gravity.
  const engine::Color head = Pixel({-5.14f, 3.12f});
  const engine::Color besideShaft = Pixel({-4.75f, 3.12f});
  EXPECT_GT(head.g, 0.6f) << "the head, on the left";
  EXPECT_LT(besideShaft.g, 0.5f) << "no head on the right";
  const engine::Color dial = Pixel({-5.3f, 3.3f});
  EXPECT_LT(dial.r + dial.g + dial.b, 1.0f) << "the dark dial behind it";
  EXPECT_EQ(sw->transform().Find("Countdown")->gameObject().GetComponent<engine::WorldText>()->text, "4");

  // The pair stands at (1, 2) and its portals 3 units to either side, so their centres are at x -2
  // and 4.
  const engine::Color a = Pixel({1 - 3, 2});
  const engine::Color b = Pixel({1 + 3, 2});
  EXPECT_GT(a.b, a.r + 0.2f) << "portal A is blue";
  EXPECT_GT(b.r, b.b + 0.2f) << "portal B is orange";
}

// A shot with a trail through the pair: its streak runs up to A and on from B, never
// across the sky between them.
TEST_F(GravityPortalPictureTest, AShotsTrailStopsAtOnePortalAndGoesOnFromTheOther) {
  InLevel();
  Object* pair = engine::Instantiate("PortalPair", Vec3{1, 2, 0}, engine::Quat{});
  ASSERT_NE(pair, nullptr);
  // Height 2.3 is 0.3 above the portals' centres, and a bullet keeps that offset, so the whole
  // flight stays at y 2.3 and the pixels can be read along one line.
  Object* shot = engine::Instantiate("Bullet", Vec3{-7, 2.3f, 0}, engine::Quat::Euler(0, 0, -90));
  ASSERT_NE(shot, nullptr);
  auto* trail = rt->CreateObject("Trail", &shot->transform())->AddComponent<engine::TrailDrawer>();
  // 0.4 s at 18 units/s are 7.2 units of trail. With the shot near x 5.5, an uncut streak would
  // still cover the gap between the portals, where the last loop looks.
  trail->time = 0.4f;
  trail->SetWidth(0.02f, 0.12f);
  trail->SetColors({1, 1, 1, 0}, {1, 1, 1, 1});
  // The limit of 60 frames ends the loop if the shot is lost or stopped; the assert after it then
  // fails on the position.
  for (int i = 0; i < 60 && At(shot).x < 5.5f; ++i) Frames(1);  // through A, on from B to about x 5.5
  ASSERT_GT(At(shot).x, 5);
  ASSERT_TRUE(device->RenderToImage(*rt, kW, kH, image));
  SavePicture("portal_shot.png");
  const engine::Color behind = Pixel({At(shot).x - 0.6f, 2.3f});
  EXPECT_GT(behind.r + behind.g + behind.b, 2.7f) << "the white streak behind the shot";
  // These points lie between A at x -2 and B at x 4, clear of both ovals.
  for (float x : {-1.0f, 0.0f, 1.0f, 2.0f, 3.0f}) {
    const engine::Color between = Pixel({x, 2.3f});
    EXPECT_LT(between.r + between.g + between.b, 2.6f) << "sky, no streak, at x " << x;
  }
}

}  // namespace
}  // namespace mechanisms_test
