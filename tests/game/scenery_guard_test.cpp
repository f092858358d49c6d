// The tunnelling guard on the real physics, one 0.01 s step per frame: a fast stone that
// would pass through a thin plank between two steps is put back just in front of it; a
// guarded body flying freely, or moved by code, follows the same path as an unguarded
// one; triggers crossed between two steps hear of the entry once.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/object.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/physics/physics.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/physics_world.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/scenery/dont_go_through_things.hpp"
#include "support/test_runtime.hpp"

namespace {

using engine::BodyType;
using engine::Object;
using engine::PhysicsBody;
using engine::Vec2;
using game::DontGoThroughThings;

// What a plank or a trigger heard: solid touches and trigger entries, with who.
class Heard : public engine::Behaviour {
  RICO_COMPONENT(Heard, engine::Behaviour)
 public:
  int contacts = 0, entries = 0;
  std::string lastEntered;
  void OnContactBegin(const engine::Contact&) override { ++contacts; }
  void OnTriggerBegin(engine::Shape& other) override {
    ++entries;
    lastEntered = other.gameObject().name();
  }
};

class GuardTest : public testing_support::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    world().SetGravity({0, 0});
  }
  engine::PhysicsWorld& world() { return rt->GetSystem<engine::PhysicsWorld>(); }
  Object* Box(const std::string& name, Vec2 at, Vec2 size, BodyType type) {
    Object* o = rt->CreateObject(name);
    o->transform().SetPosition({at.x, at.y, 0});
    o->AddComponent<PhysicsBody>()->SetBodyType(type);
    o->AddComponent<engine::BoxShape>()->SetSize(size);
    return o;
  }
  // A thin free plank standing on end (dynamic: Box2D sweeps nothing against it).
  Object* Plank(Vec2 at, const std::string& name = "Plank") {
    Object* o = Box(name, at, {0.05f, 3}, BodyType::Dynamic);
    o->AddComponent<Heard>();
    return o;
  }
  Object* Trigger(Vec2 at, float width = 0.05f, const std::string& name = "Zone") {
    Object* o = Box(name, at, {width, 3}, BodyType::Static);
    o->GetComponent<engine::BoxShape>()->SetTrigger(true);
    o->AddComponent<Heard>();
    return o;
  }
  // A 0.2 square stone moving at `v`: its smallest half-extent is 0.11 with Box2D's skin.
  Object* Stone(Vec2 at, Vec2 v, bool guarded, const std::string& name = "Stone") {
    Object* o = Box(name, at, {0.2f, 0.2f}, BodyType::Dynamic);
    o->GetComponent<PhysicsBody>()->SetVelocity(v);
    if (guarded) o->AddComponent<DontGoThroughThings>();
    return o;
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) rt->Frame(0.01);
  }
  static Vec2 At(Object* o) { return o->transform().position().xy(); }
  static PhysicsBody* BodyOf(Object* o) { return o->GetComponent<PhysicsBody>(); }
};

TEST_F(GuardTest, StartsWithItsExtentsFromThePlaneOfItsCollider) {
  Object* o = Box("Slab", {0, 0}, {0.6f, 0.2f}, BodyType::Dynamic);
  auto* g = o->AddComponent<DontGoThroughThings>();
  g->skinWidth = 0.25f;
  Steps(1);
  // The smaller planar half-extent (0.1 and Box2D's skin of 0.01), not the zero depth.
  EXPECT_NEAR(g->minimumExtent, 0.11f, 1e-4);
  EXPECT_NEAR(g->partialExtent, 0.0825f, 1e-4);
  EXPECT_NEAR(g->sqrMinimumExtent, 0.0121f, 1e-5);
  EXPECT_EQ(g->myBody.get(), BodyOf(o));
}

TEST_F(GuardTest, AFastStoneStopsInFrontOfAThinPlankOnlyWhenGuarded) {
  // 1 unit per step from x -2.55: its ends at -1.55, -0.55, 0.45 never touch the plank at 0.
  struct Case {
    const char* what;
    bool guarded;
  } cases[] = {{"unguarded: passes through", false}, {"guarded: stopped", true}};
  float y = -10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    y += 10;
    Object* plank = Plank({0, y});
    Object* stone = Stone({-2.55f, y}, {100, 0}, c.guarded);
    Steps(4);  // the fourth step's check sees the third step's way through the plank
    if (!c.guarded) {
      Steps(4);
      EXPECT_GT(At(stone).x, 3) << "went on through";
      EXPECT_EQ(plank->GetComponent<Heard>()->contacts, 0);
      EXPECT_NEAR(At(plank).x, 0, 1e-5) << "the plank never felt it";
      continue;
    }
    auto* g = stone->GetComponent<DontGoThroughThings>();
    // Put back partialExtent (0.11 x 0.9) before the plank's face at -0.025.
    EXPECT_NEAR(g->partialExtent, 0.099f, 1e-5);
    EXPECT_NEAR(g->previousPosition.x, -0.025f - 0.099f, 1e-4);
    EXPECT_NEAR(g->previousPosition.y, y, 1e-4);
    Steps(60);
    EXPECT_GE(plank->GetComponent<Heard>()->contacts, 1) << "the next step resolved the contact";
    EXPECT_LT(At(stone).x, At(plank).x) << "still on its side of the plank";
    EXPECT_GT(BodyOf(plank)->velocity().x, 1) << "the plank took the blow";
  }
}

TEST_F(GuardTest, AGuardedBodyFlyingFreelyFollowsTheUnguardedPathExactly) {
  // Lobbed over a thin wall at 0.3 units a step: the straight line from the launch point
  // to where the body comes down crosses the wall, and its own shapes lie at the end of
  // every step's ray. Neither may pull it back.
  world().SetGravity({0, -40});
  Object* guarded = Stone({-5, 0}, {30, 12}, true, "Guarded");
  Object* twin = Stone({-5, 40}, {30, 12}, false, "Twin");
  Box("Wall", {4, 0}, {0.05f, 3}, BodyType::Static);
  Box("Wall2", {4, 40}, {0.05f, 3}, BodyType::Static);
  float lastX = At(guarded).x;
  for (int i = 0; i < 55; ++i) {
    Steps(1);
    ASSERT_NEAR(At(guarded).x, At(twin).x, 1e-3) << "step " << i;
    ASSERT_NEAR(At(guarded).y, At(twin).y - 40, 1e-3) << "step " << i;
    ASSERT_GT(At(guarded).x, lastX) << "never pulled back, step " << i;
    lastX = At(guarded).x;
  }
  EXPECT_GT(At(guarded).x, 10) << "came down beyond the wall";
  EXPECT_NEAR(guarded->GetComponent<DontGoThroughThings>()->previousPosition.x, At(guarded).x - 0.3f, 1e-3)
      << "the way starts again at every step: one step behind";
}

TEST_F(GuardTest, ASlowBodyIsLeftToThePhysics) {
  // 0.05 units a step, under its half-extent of 0.1: no ray, the same as unguarded.
  Object* guarded = Stone({-1, 0}, {5, 0}, true, "Guarded");
  Object* twin = Stone({-1, 10}, {5, 0}, false, "Twin");
  Box("Wall", {0, 0}, {0.05f, 3}, BodyType::Static);
  Box("Wall2", {0, 10}, {0.05f, 3}, BodyType::Static);
  for (int i = 0; i < 60; ++i) {
    Steps(1);
    ASSERT_NEAR(At(guarded).x, At(twin).x, 1e-4) << "step " << i;
  }
}

TEST_F(GuardTest, AMoveByCodeIsNotTravelAndResetPathForgetsTheWay) {
  Object* stone = Stone({-3, 0}, {0, 0}, true);
  Object* plank = Plank({0, 0});
  Steps(2);
  // Placed past the plank by code (as a portal would): not put back in front of it.
  BodyOf(stone)->SetPosition({3, 0});
  Steps(2);
  EXPECT_NEAR(At(stone).x, 3, 1e-4);
  auto* g = stone->GetComponent<DontGoThroughThings>();
  EXPECT_NEAR(g->previousPosition.x, 3, 1e-4);

  // Moving fast back across it: the guard stops it on the plank's far side.
  BodyOf(stone)->SetPosition({2.55f, 0});
  BodyOf(stone)->SetVelocity({-100, 0});
  stone->SendMessage("ResetPath");
  EXPECT_NEAR(g->previousPosition.x, 2.55f, 1e-4);
  Steps(4);
  EXPECT_NEAR(g->previousPosition.x, 0.025f + g->partialExtent, 1e-4) << "put back before the far face";
  Steps(20);
  EXPECT_GT(At(stone).x, At(plank).x) << "still on the side it came from";
}

TEST_F(GuardTest, TriggersCrossedBetweenTwoStepsHearOfTheEntryOnce) {
  struct Case {
    const char* what;
    bool wall;          // a plank stands beyond the trigger, crossed in the same step
    float triggerWidth;
    float stoneStartX;  // from here at 1 unit a step
    int entries;
    bool stopped;
  } cases[] = {
      {"a thin trigger crossed: told, the stone goes on", false, 0.05f, -2.55f, 1, false},
      {"a trigger then a plank in one step: told, stopped at the plank, not the trigger", true, 0.05f, -2.55f, 1, true},
      {"a wide trigger the stone lands in: the physics tells it, no second entry", false, 0.8f, -2.5f, 1, false},
  };
  float y = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Object* zone = Trigger({-0.2f, y}, c.triggerWidth, std::string("Zone") + std::to_string(int(y)));
    Object* plank = c.wall ? Plank({0.2f, y}) : nullptr;
    Object* stone = Stone({c.stoneStartX, y}, {100, 0}, true, "Stone" + std::to_string(int(y)));
    Object* twin = c.wall ? nullptr : Stone({c.stoneStartX, y + 4}, {100, 0}, false);
    Steps(6);
    auto* heard = zone->GetComponent<Heard>();
    EXPECT_EQ(heard->entries, c.entries);
    EXPECT_EQ(heard->lastEntered, stone->name());
    if (c.stopped) {
      EXPECT_LT(At(stone).x, At(plank).x);
      EXPECT_GE(plank->GetComponent<Heard>()->contacts, 1);
    } else {
      EXPECT_NEAR(At(stone).x, At(twin).x, 1e-4) << "its way untouched";
    }
    y += 10;
  }
}

TEST_F(GuardTest, FieldsComeFromTheSceneFileAndABodylessGuardWarnsOnce) {
  nlohmann::json entry = {
      {"name", "Pebble"},
      {"components",
       {{{"type", "PhysicsBody"}},
        {{"type", "BoxShape"}, {"size", {0.4, 0.4}}},
        {{"type", "DontGoThroughThings"}, {"layerMask", 1}, {"skinWidth", 0.5}}}}};
  engine::Template t("inline", std::make_shared<const nlohmann::json>(entry));
  Object* o = engine::Instantiate(t);
  ASSERT_NE(o, nullptr);
  auto* g = o->GetComponent<DontGoThroughThings>();
  EXPECT_EQ(g->layerMask, 1u);
  Steps(1);
  EXPECT_NEAR(g->partialExtent, 0.105f, 1e-4) << "half of 0.21 and its skin";

  testing_support::LogCapture log;
  Object* bare = rt->CreateObject("Bare");
  bare->AddComponent<DontGoThroughThings>();
  Steps(3);
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(log.Contains("Bare: DontGoThroughThings needs a PhysicsBody"));
}

}  // namespace
