// The level's glue on the real physics: spawners (pauses, their end, their bounds and
// their cap), pressure buttons, clickable objects, rope cutters and the restart control.

#include <algorithm>
#include <cmath>

#include "engine/input/input.hpp"
#include "engine/physics/hinge_joint.hpp"
#include "engine/render/camera.hpp"
#include "game/mechanisms/stone.hpp"
#include "game/mechanisms/triggers.hpp"
#include "mechanisms_fixture.hpp"

namespace mechanisms_test {
namespace {

using game::ButtonTrigger;
using game::ObjectButton;
using game::ObjectSpawner;
using game::RopeCutter;
using game::Stone;

// Builds a template from JSON text, so a test needs no asset file. Malformed text makes the parse
// throw.
engine::Template Inline(const std::string& json) {
  return engine::Template("inline", std::make_shared<const nlohmann::json>(nlohmann::json::parse(json)));
}

// Counts objects with exactly this name. Destroyed objects can still be in the runtime's list, so
// they are left out.
int Live(const std::string& name) {
  int n = 0;
  for (Object* o : engine::Runtime::Current().AllObjects())
    if (!o->IsDestroyed() && o->name() == name) ++n;
  return n;
}

// ---- spawners ----

class SpawnerTest : public MechanismTest {
 protected:
  // An empty list is replaced by one template that makes an object named "Copy", so a test that
  // wants an empty list must clear it afterwards. The fields are set before any frame runs.
  ObjectSpawner* Spawner(float lo, float hi, std::vector<engine::Template> list = {}) {
    Object* o = rt->CreateObject("Spawner");
    o->transform().SetPosition({1, 4, 0});
    auto* s = o->AddComponent<ObjectSpawner>();
    s->minTimeBetweenSpawn = lo;
    s->maxTimeBetweenSpawn = hi;
    s->objectsToSpawn = list.empty() ? std::vector<engine::Template>{Inline(R"({"name": "Copy"})")} : list;
    return s;
  }
  // Game times at which copies appeared, over `seconds` of frames of 0.01 s.
  std::vector<double> SpawnTimes(double seconds, const std::string& name = "Copy") {
    std::vector<double> at;
    // Copies already present are not recorded. The count is expected only to grow during the run:
    // a copy that appeared while another went would be missed, which is why the callers raise
    // maxAlive to 1000.
    int seen = Live(name);
    // Adding 0.5 rounds to the nearest whole frame, so a product just under a whole number does
    // not lose one.
    for (int i = 0; i < static_cast<int>(seconds * 100 + 0.5); ++i) {
      Steps(1);
      for (int n = Live(name); seen < n; ++seen) at.push_back(engine::Time::time());
    }
    return at;
  }
  static std::vector<double> Gaps(const std::vector<double>& at) {
    std::vector<double> g;
    for (size_t i = 1; i < at.size(); ++i) g.push_back(at[i] - at[i - 1]);
    return g;
  }
};

TEST_F(SpawnerTest, WithTheDefaultPausesCopiesComeOneToTwoSecondsApartAtTheSpawner) {
  InLevel();
  ObjectSpawner* s = Spawner(1, 2);
  s->maxAlive = 1000;
  const auto at = SpawnTimes(30);
  // The first copy comes at once. Pauses of 2 s then give about 16 copies in 30 s and pauses of 1
  // s give 31, so the range runs from 15 to 31.
  ASSERT_GE(at.size(), 15u);
  EXPECT_LE(at.size(), 31u);
  for (double g : Gaps(at)) {
    // Copies are noticed only at the end of a frame of 0.01 s, so a measured gap may be off by one
    // frame; the extra 0.001 covers rounding.
    EXPECT_GE(g, 1 - 0.011);
    EXPECT_LE(g, 2 + 0.011);
  }
  EXPECT_GE(s->currentDelay, 1);
  EXPECT_LE(s->currentDelay, 2);
  Object* copy = rt->FindObject("Copy");
  EXPECT_EQ(copy->transform().position(), (Vec3{1, 4, 0}));
}

TEST_F(SpawnerTest, TheFirstCopyComesBeforeTheFirstFrameIsDrawn) {
  InLevel();
  Spawner(1, 2);
  Steps(1);
  EXPECT_EQ(Live("Copy"), 1);
}

TEST_F(SpawnerTest, AnEmptyListNeverSpawns) {
  InLevel();
  ObjectSpawner* s = Spawner(0.1f, 0.1f);
  // The list has to be cleared here, because Spawner() fills in a default when it is given none.
  s->objectsToSpawn.clear();
  Steps(100);
  EXPECT_FALSE(s->IsSequenceRunning("Spawning"));
  EXPECT_EQ(Live("Copy"), 0);
}

TEST_F(SpawnerTest, SwitchedOffAtAPauseItEndsForGood) {
  InLevel();
  ObjectSpawner* s = Spawner(0.5f, 0.5f);
  // After 0.2 s the first copy is out and the spawner is in the middle of its 0.5 s pause, so
  // Active is switched off during a pause.
  Steps(20);
  EXPECT_EQ(Live("Copy"), 1);
  s->Active = false;
  // One second is longer than the pause, so the spawner wakes, finds itself switched off and ends.
  Steps(100);
  EXPECT_EQ(Live("Copy"), 1);
  s->Active = true;
  Steps(200);
  EXPECT_EQ(Live("Copy"), 1) << "setting Active again does not restart it";
}

TEST_F(SpawnerTest, PauseBoundsAreKeptAtATenthOfASecondAndPutInOrder) {
  // The last two columns are the allowed gaps. For -1 and 0.3 the lower bound is raised to 0.1 and
  // the upper one stays, giving 0.1 to 0.3; for -3 and -1 both are raised, so every gap is 0.1.
  struct Case { const char* what; float lo, hi; double gapMin, gapMax; };
  const Case cases[] = {
      {"reversed bounds are swapped", 0.6f, 0.3f, 0.3, 0.6},
      {"zero pauses become a tenth of a second", 0, 0, 0.1, 0.1},
      {"negative bounds too", -3, -1, 0.1, 0.1},
      {"a negative lower bound only", -1, 0.3f, 0.1, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh runtime, so copies from the case before are not counted. The loop
    // leaves the fixture set up, because the framework calls TearDown once more at the end of the
    // test.
    figures_test::FigureTest::TearDown();
    SetUp();
    InLevel();
    ObjectSpawner* s = Spawner(c.lo, c.hi);
    s->maxAlive = 1000;
    const auto gaps = Gaps(SpawnTimes(5));
    // Even the longest pause, 0.6 s, fits about 8 times into 5 s; with too few gaps the loop below
    // would prove little.
    ASSERT_GE(gaps.size(), 5u);
    for (double g : gaps) {
      EXPECT_GE(g, c.gapMin - 0.011);
      EXPECT_LE(g, c.gapMax + 0.011);
    }
  }
}

TEST_F(SpawnerTest, AFullSpawnerSkipsSpawnsUntilACopyGoes) {
  InLevel();
  ObjectSpawner* s = Spawner(0.1f, 0.1f);
  s->maxAlive = 3;
  // Two seconds give about 20 attempts for 3 places, so most of them have to be skipped.
  Steps(200);
  EXPECT_EQ(Live("Copy"), 3);
  EXPECT_EQ(s->AliveCount(), 3);
  engine::Destroy(rt->FindObject("Copy"));
  // 0.15 s is longer than one pause of 0.1 s, so at least one attempt comes after the place is
  // freed. This works only if a full spawner keeps its sequence running.
  Steps(15);
  EXPECT_EQ(Live("Copy"), 3) << "the freed place is taken again";
  EXPECT_TRUE(s->IsSequenceRunning("Spawning"));
}

TEST_F(SpawnerTest, AMissingEntryIsSkippedAndTheOthersAreDrawnEvenly) {
  InLevel();
  ObjectSpawner* s = Spawner(0.1f, 0.1f, {engine::Template{}, Inline(R"({"name": "A"})"),
                                           Inline(R"({"name": "B"})")});
  s->maxAlive = 1000;
  Steps(1000);  // about 100 spawns
  const int a = Live("A"), b = Live("B");
  // If the missing entry used up its turns, about a third of the 100 spawns would be lost and the
  // sum would be near 67.
  EXPECT_GE(a + b, 90);
  // An even draw gives each about 50; the low bound leaves room for chance.
  EXPECT_GT(a, 25);
  EXPECT_GT(b, 25);

  testing_support::LogCapture log;
  // A list holding one empty template is not an empty list, so Spawner() keeps it. With no usable
  // entry at all the sequence ends and says so.
  ObjectSpawner* none = Spawner(0.1f, 0.1f, {engine::Template{}});
  Steps(20);
  EXPECT_FALSE(none->IsSequenceRunning("Spawning"));
  EXPECT_TRUE(log.Contains("no template it can copy"));
}

// ---- pressure buttons ----

class ButtonTest : public MechanismTest {
 protected:
  // A button on the floor whose action launches a waiting stone (each call launches).
  ButtonTrigger* Button(bool trigger) {
    Object* o = Kinematic("Button", "Untagged", {0, 0.1f}, {1.5f, 0.2f});
    o->GetComponent<engine::BoxShape>()->SetTrigger(trigger);
    auto* b = o->AddComponent<ButtonTrigger>();
    // Without gravity the stone stays where it is, away from the button, so only a launch can give
    // it speed.
    Object* s = Loose("Stone", "Obstacle", {6, 3}, 0);
    stone = s->AddComponent<Stone>();
    stone->selfActive = false;
    b->Action.push_back(engine::Action{s, "", "Activate", {}});
    return b;
  }
  // One launch gives the stone a speed of 20 along x, so this reads 1 after it and 0 before. It
  // needs Button() to have set the stone first.
  float Launched() const { return stone->body->velocity().x / 20; }
  Stone* stone = nullptr;
};

TEST_F(ButtonTest, WhatFiresAPressureButton) {
  struct Case { const char* tag; bool fires; };
  const Case cases[] = {{"Bullet", true}, {"Obstacle", true}, {"Box", true}, {"Enemy", true},
                        {"Ground", false}, {"Untagged", false}, {"Rope", false}};
  // Every tag is tried both ways, since an area that is entered and a solid surface that is
  // touched report contact differently.
  for (bool trigger : {true, false})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.tag) + (trigger ? " entering its area" : " touching it"));
      figures_test::FigureTest::TearDown();
      SetUp();
      InLevel();
      ButtonTrigger* b = Button(trigger);
      // The box's lower side starts at 1.0 and the button's top is at 0.2, so it falls 0.8 within
      // the 0.6 s below.
      Loose("Dropped", c.tag, {0, 1.2f});
      Steps(60);
      EXPECT_EQ(b->activated, c.fires);
      EXPECT_NEAR(Launched(), c.fires ? 1 : 0, 1e-4);
    }
}

TEST_F(ButtonTest, ABulletFiresItOnceAndASecondDoesNothing) {
  InLevel();
  ButtonTrigger* b = Button(false);
  // At speed 20 the bullet covers the 2.25 to the button's left edge in about 0.11 s, well inside
  // the 40 steps.
  Shot({-3, 0.1f}, {20, 0});
  Steps(40);
  EXPECT_TRUE(b->activated);
  EXPECT_NEAR(Launched(), 1, 1e-4);
  Shot({-3, 0.1f}, {20, 0});
  Steps(40);
  EXPECT_NEAR(Launched(), 1, 1e-4) << "fired once for the life of the button";
}

TEST_F(ButtonTest, ActionsThatReachNothingAreNamedAndTheRestStillRun) {
  InLevel();
  ButtonTrigger* b = Button(true);
  // Both inserts go to the front, so the order becomes "NoSuchThing", the action without a target,
  // then the real one. The stone moves only if the two failures do not stop the list.
  b->Action.insert(b->Action.begin(), engine::Action{nullptr, "", "Activate", {}});
  b->Action.insert(b->Action.begin(), engine::Action{&stone->gameObject(), "", "NoSuchThing", {}});
  testing_support::LogCapture log;
  Loose("Dropped", "Box", {0, 1.2f});
  Steps(60);
  EXPECT_NEAR(Launched(), 1, 1e-4);
  EXPECT_TRUE(log.Contains("\"Activate\" has no target"));
  EXPECT_TRUE(log.Contains("\"NoSuchThing\" found no receiver"));
}

// ---- clickable objects ----

class ObjectButtonTest : public MechanismTest {
 protected:
  // The solid box of 1 by 1 is the area that takes the click. The receiver may be null, which one
  // test uses.
  ObjectButton* Clickable(Vec2 at, Object* to, const std::string& message) {
    Object* o = Kinematic("Lever", "Untagged", at, {1, 1});
    auto* b = o->AddComponent<ObjectButton>();
    b->scriptOnClick = to;
    b->messageOnClick = message;
    return b;
  }
};

TEST_F(ObjectButtonTest, AClickSendsItsMessageToItsReceiver) {
  InLevel();
  Object* s = Loose("Stone", "Obstacle", {5, 3}, 0);
  auto* stone = s->AddComponent<Stone>();
  stone->selfActive = false;
  Clickable({-2, 3}, s, "Activate");
  Frames(2);
  // The lever covers x from -2.5 to -1.5 and y from 2.5 to 3.5, so this tap misses it and shows
  // that not just any tap counts.
  TapWorld({4, 0});  // elsewhere
  EXPECT_FALSE(stone->activated);
  TapWorld({-2, 3});
  EXPECT_TRUE(stone->activated);
}

TEST_F(ObjectButtonTest, AClickWithNoReceiverOrNoSuchOperationIsNamed) {
  InLevel();
  Object* s = Loose("Stone", "Obstacle", {5, 3}, 0);
  Clickable({-2, 3}, nullptr, "Activate");
  Clickable({2, 3}, s, "Nonesuch");
  Frames(2);
  testing_support::LogCapture log;
  TapWorld({-2, 3});
  TapWorld({2, 3});
  EXPECT_TRUE(log.Contains("has no scriptOnClick"));
  EXPECT_TRUE(log.Contains("Nonesuch"));
}

// ---- rope cutters ----

class RopeTest : public MechanismTest {
 protected:
  // A rope of four hanging segments under "Rope", the first hinged to an anchor: the
  // rope's own (its last child) or a ceiling outside it.
  Object* MakeRope(bool ownAnchor) {
    // Four segments of length 0.5 hang end to end from y = 6, centred at 5.75, 5.25, 4.75 and
    // 4.25. Each is hinged at its top to the body above it, so removing one parts everything below
    // from the anchor.
    rope = rt->CreateObject("Rope");
    Object* anchor = ownAnchor ? rt->CreateObject("Anchor") : Block("Ceiling", "Ground", {0, 6.2f}, {4, 0.4f});
    if (ownAnchor) {
      anchor->transform().SetPosition({0, 6, 0});
      anchor->AddComponent<PhysicsBody>()->SetBodyType(engine::BodyType::Static);
    }
    PhysicsBody* above = anchor->GetComponent<PhysicsBody>();
    for (int i = 0; i < 4; ++i) {
      Object* s = Block("Seg" + std::to_string(i), "Rope", {0, 5.75f - 0.5f * i}, {0.1f, 0.5f},
                        engine::BodyType::Dynamic);
      s->transform().SetParent(&rope->transform(), true);
      auto* h = s->AddComponent<engine::HingeJoint>();
      h->SetAnchor({0, 0.25f});
      h->SetConnectedBody(above);
      above = BodyOf(s);
      segs.emplace_back(s);
    }
    // The anchor is attached after the segments, so Seg0 stays the first child and the anchor
    // becomes the last.
    if (ownAnchor) anchor->transform().SetParent(&rope->transform(), true);
    // A crate hangs from the last segment.
    Object* crate = Block("Crate", "Box", {0, 3.6f}, {0.6f, 0.6f}, engine::BodyType::Dynamic);
    auto* h = crate->AddComponent<engine::HingeJoint>();
    h->SetAnchor({0, 0.3f});
    h->SetConnectedBody(above);
    load = crate;
    return anchor;
  }
  // A cutter swung into a segment from the side.
  Object* Cutter(float y, const std::string& tag = "Obstacle") {
    // The cutter covers y - 0.15 to y + 0.15. At 4.75 that is 4.6 to 4.9, inside Seg2's 4.5 to
    // 5.0, so it touches no other segment on its way in. At speed 4 it arrives after about 0.45 s.
    Object* c = Kinematic("Cutter", tag, {-2, y}, {0.3f, 0.3f});
    c->AddComponent<RopeCutter>();
    BodyOf(c)->SetVelocity({4, 0});
    return c;
  }
  Object* rope = nullptr;
  // These references turn false once their object is destroyed, so the tests can ask about removed
  // segments without touching a dead pointer.
  std::vector<engine::Ref<Object>> segs;
  engine::Ref<Object> load;
};

TEST_F(RopeTest, ACutSegmentGoesAndTheRopeFallsFromItsOwnAnchor) {
  InLevel();
  engine::Ref<Object> anchor(MakeRope(true));
  Steps(30);
  // A rope that had come apart by itself would also drop the crate, so the rest has a meaning only
  // if it still hangs here.
  ASSERT_NEAR(At(load.get()).y, 3.6f, 0.1f) << "hanging still";
  Cutter(4.75f);  // level with Seg2
  Steps(150);
  EXPECT_FALSE(segs[2]) << "the touched segment";
  EXPECT_FALSE(anchor) << "the rope's anchor";
  ASSERT_TRUE(segs[0]);
  // The first segment is kept, but its hinge is switched off, so the upper part of the rope falls
  // as well.
  EXPECT_FALSE(segs[0]->GetComponent<engine::HingeJoint>()->enabled());
  EXPECT_TRUE(segs[1] && segs[3]);
  EXPECT_LT(At(load.get()).y, 1.0f) << "the crate fell";
}

TEST_F(RopeTest, ACeilingTheRopeHangsFromIsNeverRemoved) {
  InLevel();
  engine::Ref<Object> ceiling(MakeRope(false));
  Steps(30);
  Cutter(4.75f);
  Steps(150);
  EXPECT_FALSE(segs[2]);
  EXPECT_TRUE(ceiling) << "not part of the rope";
  // The ceiling stays, so the switched-off hinge is the only thing that frees the upper segments
  // here.
  EXPECT_FALSE(segs[0]->GetComponent<engine::HingeJoint>()->enabled()) << "the rope is let go all the same";
  EXPECT_LT(At(load.get()).y, 1.0f);
}

TEST_F(RopeTest, OnlyRopeSegmentsAreCut) {
  InLevel();
  Object* cutter = Kinematic("Cutter", "Obstacle", {0, 0.4f}, {2, 0.3f});
  cutter->AddComponent<RopeCutter>();
  engine::Ref<Object> box(Loose("Box", "Box", {0, 1.5f}));
  Steps(100);
  EXPECT_TRUE(box);
  // The cutter's top is at 0.4 + 0.15 = 0.55 and half the box is 0.2, so a box that is not cut
  // comes to rest at 0.75.
  EXPECT_NEAR(At(box.get()).y, 0.75f, 0.05f) << "lying on the cutter";
}

TEST_F(RopeTest, LoneSegmentsAndRopesWithoutTheirFirstSegmentAreCutSafely) {
  InLevel();
  // A segment without a parent: it goes, nothing else.
  Object* cutter = Kinematic("Cutter", "Obstacle", {0, 0.4f}, {2, 0.3f});
  cutter->AddComponent<RopeCutter>();
  // It has the same tag as a rope's segments but no parent, so there is no first segment or anchor
  // to look for.
  engine::Ref<Object> lone(Loose("Lone", "Rope", {0, 1.5f}));
  Steps(60);
  EXPECT_FALSE(lone);

  // The first segment already removed: the touched one still goes.
  engine::Ref<Object> anchor(MakeRope(true));
  Steps(10);
  engine::Destroy(segs[0].get());
  // Cut is called directly, with no contact and no frame after the destruction, so the rope is met
  // just as its first segment goes. The anchor then stays, unlike in a whole rope.
  RopeCutter::Cut(*segs[2]);
  Steps(2);
  EXPECT_FALSE(segs[2]);
  EXPECT_TRUE(anchor);
}

// ---- restart ----

TEST_F(MechanismTest, RestartReloadsTheSceneByItsBuildIndexOrItsFile) {
  InLevel();
  const auto& scene = rt->activeScene();
  // The path and id are copied because the reload replaces the active scene that the reference
  // names.
  const std::string path = scene.path;
  const int id = scene.id;
  ASSERT_LT(scene.buildIndex, 0) << "opened from a file";
  // The marker is not in the scene file, so its absence afterwards shows that the scene was
  // rebuilt and not kept.
  Object* marker = rt->CreateObject("Marker");
  engine::Ref<Object> ref(marker);
  rt->FindObject("Level")->AddComponent<game::Restart>()->RestartLevel();
  Frames(1);
  EXPECT_FALSE(ref);
  EXPECT_EQ(rt->activeScene().path, path);
  // The path is the same after a reload, so the higher id is what tells a new load from the old
  // scene.
  EXPECT_GT(rt->activeScene().id, id);
  EXPECT_NE(game::LevelManager::Instance(), nullptr) << "the level plays again";

  // The same scene under a name in the build list.
  std::filesystem::create_directories(assets / "scenes");
  // The copy in the scenes folder can be loaded by name and has a build index of 0 or more, so the
  // second half takes the other way of reloading.
  std::filesystem::copy_file(path, assets / "scenes" / "LevelScene.json");
  auto err = rt->LoadSceneNow("LevelScene");
  ASSERT_FALSE(err.has_value()) << *err;
  ASSERT_GE(rt->activeScene().buildIndex, 0);
  const int second = rt->activeScene().id;
  game::Restart::ReloadActiveScene();
  Frames(1);
  EXPECT_EQ(rt->activeScene().name, "LevelScene");
  EXPECT_GE(rt->activeScene().buildIndex, 0);
  EXPECT_GT(rt->activeScene().id, second);
}

}  // namespace
}  // namespace mechanisms_test
