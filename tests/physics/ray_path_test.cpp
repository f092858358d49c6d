// A ray along a body's own way: the first solid past the body's own shapes, the triggers
// entered before it; whether a body stands in a trigger; an entry told to a trigger.

#include <gtest/gtest.h>

#include "engine/physics/polygon_shape.hpp"
#include "physics/physics_fixture.hpp"

using namespace engine;
using physics_test::EventLog;
using physics_test::PhysicsTest;

namespace {

// Along y = 0: a trigger at x 2, the mover's own box at 4, a wall at 6, a trigger at 8.
class RayPathTest : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    // The mover and the wall are dynamic and would fall away from the ray's line during the steps
    // if gravity acted on them.
    world().SetGravity({0, 0});
    zone = Trigger("Zone", {2, 0});
    mover = Box("Mover", {4, 0}, {0.4f, 0.4f});
    wall = Box("Wall", {6, 0}, {0.2f, 4}, BodyType::Dynamic);
    far = Trigger("Far", {8, 0});
  }
  Object* Trigger(const std::string& name, Vec2 at) {
    Object* o = Box(name, at, {0.5f, 4}, BodyType::Static);
    o->GetComponent<BoxShape>()->SetTrigger(true);
    return o;
  }
  // Writes a path as one string, the solid first and then the triggers in reported order, so
  // comparing it checks names, count and order together. "Wall Zone" is a wall reached through the
  // zone; "- Zone" is a zone entered with no solid hit.
  static std::string Names(const RayPath& p) {
    std::string out = p.solid ? p.solid->object->name() : "-";
    for (const RaycastHit& t : p.triggers) out += " " + t.object->name();
    return out;
  }
  Object *zone, *mover, *wall, *far;
};

TEST_F(RayPathTest, ReportsTheFirstSolidPastTheIgnoredBodyAndTheTriggersBeforeIt) {
  struct Case {
    const char* what;
    Vec2 origin, dir;
    float distance;
    uint32_t mask;
    bool ignoreMover;
    std::string expect;  // solid (or -), then the triggers, nearest first
    // The face the ray meets: 6 - 0.1 = 5.9 for the wall and 4 - 0.2 = 3.8 for the mover. Not read
    // when no solid is expected.
    float solidX;
  } cases[] = {
      {"own box passed through: the wall, the trigger before it", {0, 0}, {1, 0}, 20, kAllLayers, true, "Wall Zone", 5.9f},
      {"own box not ignored: it is the solid", {0, 0}, {1, 0}, 20, kAllLayers, false, "Mover Zone", 3.8f},
      {"no solid within reach: every trigger entered", {0, 0}, {1, 0}, 5.5f, kAllLayers, true, "- Zone", 0},
      {"past the wall's far side: the far trigger only", {6.5f, 0}, {1, 0}, 5, kAllLayers, true, "- Far", 0},
      {"starting inside a trigger: not entered", {2, 0}, {1, 0}, 20, kAllLayers, true, "Wall", 5.9f},
      {"mask without the default layer", {0, 0}, {1, 0}, 20, 0u, true, "-", 0},
      {"the way back: the wall is behind", {5.5f, 0}, {-1, 0}, 20, kAllLayers, true, "- Zone", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RayPath p = Physics::RaycastPath(c.origin, c.dir, c.distance, c.mask, c.ignoreMover ? BodyOf(mover) : nullptr);
    EXPECT_EQ(Names(p), c.expect);
    if (p.solid) {
      EXPECT_NEAR(p.solid->point.x, c.solidX, 0.02f);
      EXPECT_FALSE(p.solid->isTrigger);
    }
    for (const RaycastHit& t : p.triggers) EXPECT_TRUE(t.isTrigger);
  }
}

TEST_F(RayPathTest, ATriggerOfSeveralPiecesIsEnteredOnceAtItsNearEdge) {
  // A notched outline is split into convex pieces; the ray crosses more than one.
  Object* notched = Make("Notched", {0, 0});
  notched->AddComponent<PhysicsBody>()->SetBodyType(BodyType::Static);
  auto* poly = notched->AddComponent<PolygonShape>();
  // The left side is dented to x -3 at y 0. At the ray's height of 0.5 the slanted edge is a
  // quarter of the way from (-3, 0) to (-3.5, 2), so the ray enters at -3 - 0.125 = -3.125.
  poly->SetPoints({{-3.5f, -2}, {-2.5f, -2}, {-2.5f, 2}, {-3.5f, 2}, {-3, 0}});
  poly->SetTrigger(true);
  ASSERT_GT(poly->fixtures().size(), 1u);
  RayPath p = Physics::RaycastPath({-6, 0.5f}, {1, 0}, 20, kAllLayers, BodyOf(mover));
  // The name must appear once although the ray crosses several pieces, and the far trigger is
  // absent because the wall ends the path before it.
  EXPECT_EQ(Names(p), "Wall Notched Zone");
  ASSERT_FALSE(p.triggers.empty());
  EXPECT_NEAR(p.triggers[0].point.x, -3.125f, 0.02f);
}

TEST_F(RayPathTest, OverlapsSeesABodyInATriggerBeforeAndAfterTheStepReportsIt) {
  PhysicsBody* body = BodyOf(mover);
  Shape& z = *zone->GetComponent<BoxShape>();
  EXPECT_FALSE(world().Overlaps(z, *body)) << "at x 4, clear of the zone";
  // The mover now spans x 2.1 to 2.5 and the zone ends at 2.25, so they overlap by 0.15.
  mover->transform().SetPosition({2.3f, 0, 0});
  // The transform was moved from code; this brings the body up to date without running a step, so
  // no pair has been reported yet.
  world().SyncTransforms();
  EXPECT_TRUE(world().Overlaps(z, *body)) << "placed in it, not yet stepped";
  Steps(3);
  EXPECT_TRUE(world().Overlaps(z, *body)) << "a reported pair";
  // Well clear of the zone, yet the answer follows the pair that the last step reported. Code that
  // moves a body out must let a step run before it relies on Overlaps turning false.
  body->SetPosition({-2, 0});
  EXPECT_TRUE(world().Overlaps(z, *body)) << "placed out of it: the pair lasts until a step ends it";
  Steps(1);
  EXPECT_FALSE(world().Overlaps(z, *body));
}

TEST_F(RayPathTest, AnEntryToldToATriggerReachesItsBehavioursOnceAndNothingFollows) {
  auto* log = zone->AddComponent<EventLog>();
  auto* moverLog = mover->AddComponent<EventLog>();
  // The mover starts at x 3.8 and the zone ends at 2.25, so the steps below find no overlap of
  // their own. An event beyond the first could only come from this delivery being taken for a real
  // pair.
  world().DeliverTriggerBegin(*zone->GetComponent<BoxShape>(), *mover->GetComponent<BoxShape>());
  ASSERT_EQ(log->Count("tbegin"), 1);
  EXPECT_EQ(log->First("tbegin")->other, "Mover");
  Steps(5);
  EXPECT_EQ(log->seen.size(), 1u) << "no stay or exit of an entry the step never saw";
  EXPECT_TRUE(moverLog->seen.empty()) << "told to the trigger's side only";

  zone->SetActive(false);
  world().DeliverTriggerBegin(*zone->GetComponent<BoxShape>(), *mover->GetComponent<BoxShape>());
  EXPECT_EQ(log->Count("tbegin"), 1) << "an inactive trigger hears nothing";
}

}  // namespace
