// Water bodies on the real engine at a fixed step of 0.01 s: how the surface is built,
// how it springs back after a dent, and which falling bodies make splashes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/physics/box_shape.hpp"
#include "engine/render/line_drawer.hpp"
#include "engine/render/mesh_drawer.hpp"
#include "game/scenery/water.hpp"
#include "mechanisms_fixture.hpp"

namespace {

using engine::Vec2;

// Wraps JSON written in the test as a template, so the pool needs no asset file for its quads or
// its splash effect.
engine::Template Inline(const std::string& name, nlohmann::json j) {
  return engine::Template(name, std::make_shared<const nlohmann::json>(std::move(j)));
}

class WaterTest : public mechanisms_test::MechanismTest {
 protected:
  // A pool whose "WaterLine" box spans the rectangle given (world units) when the pool
  // itself stands at `at` with `scale`.
  game::Water* Pool(float left, float width, float top, float bottom, Vec2 at = {0, 0}, Vec2 scale = {1, 1}) {
    // The "WaterLine" child and its size are in place before Water is added, and both templates
    // are set before the caller's first Frames(1). The tests read the built surface only after
    // that frame.
    engine::Object* o = rt->CreateObject("Pool");
    o->transform().SetPosition({at.x, at.y, 0});
    o->transform().SetLocalScale({scale.x, scale.y, 1});
    engine::Object* lineBox = rt->CreateObject("WaterLine", &o->transform());
    lineBox->transform().SetPosition({left + width / 2, (top + bottom) / 2, 0});
    auto* box = lineBox->AddComponent<engine::BoxShape>();
    box->SetTrigger(true);
    box->SetSize({width, top - bottom});
    auto* w = o->AddComponent<game::Water>();
    // The quad template needs its MeshDrawer because the tests read each quad's mesh through it.
    // The splash template is only a name, which is what SplashCopies counts by.
    w->watermesh = Inline("TestQuad", {{"name", "TestQuad"}, {"components", {{{"type", "MeshDrawer"}}}}});
    w->splash = Inline("TestSplash", {{"name", "TestSplash"}});
    return w;
  }
  int SplashCopies() const {
    int n = 0;
    // Objects already marked destroyed are skipped, so an effect that has ended does not count
    // while it is still listed.
    for (engine::Object* o : rt->AllObjects(false))
      if (o->name() == "TestSplash" && !o->IsDestroyed()) ++n;
    return n;
  }
  // The largest distance of a node from the rest height, up or down; 0 when there are no nodes.
  static float MaxOffset(const game::Water& w) {
    float m = 0;
    for (float y : w.ypositions) m = std::max(m, std::fabs(y - w.baseheight));
    return m;
  }
};

// The width is rounded first, halves to even, and then multiplied by three: 2.5 goes to 2 and
// gives 6, while 3.5 goes to 4 and gives 12. A width of 0.5 or less gives no segments, and a
// negative width counts by its size, so -3 gives 9.
TEST(WaterSegments, ThreePerUnitOfTheNearestWholeWidth) {
  struct Case {
    float width;
    int segments;
  } cases[] = {{2.5f, 6}, {3.5f, 12}, {0.4f, 0}, {0.5f, 0}, {0.51f, 3}, {1.5f, 6}, {40, 120}, {-3, 9}};
  for (const Case& c : cases) EXPECT_EQ(game::Water::SegmentCount(c.width), c.segments) << c.width;
}

TEST_F(WaterTest, BuildsNodesQuadsAndTriggersFromItsBox) {
  InLevel();
  game::Water* w = Pool(-2, 4, 2, 0.5f, {3, 1}, {2, 1.5f});
  Frames(1);
  // A width of 4 at three segments per unit; the surface has one node more than segments, since
  // both ends carry one.
  const int N = 12;
  ASSERT_EQ(w->segmentCount(), N);
  ASSERT_EQ(w->xpositions.size(), size_t(N + 1));
  EXPECT_FLOAT_EQ(w->xpositions.front(), -2);
  EXPECT_FLOAT_EQ(w->xpositions.back(), 2);
  EXPECT_FLOAT_EQ(w->baseheight, 2);
  EXPECT_FLOAT_EQ(w->bottom, 0.5f);
  ASSERT_TRUE(w->waterLine);
  EXPECT_EQ(w->waterLine->positionCount(), N + 1);
  EXPECT_TRUE(w->waterLine->useWorldSpace);

  // The whole-rectangle trigger covers the water although the pool is moved and scaled.
  engine::BoxShape* whole = w->gameObject().GetComponent<engine::BoxShape>();
  ASSERT_NE(whole, nullptr);
  EXPECT_TRUE(whole->isTrigger());
  const engine::Bounds b = whole->bounds();
  // Bounds carry the solver's thin skin of 0.01.
  EXPECT_NEAR(b.min().x, -2, 0.011);
  EXPECT_NEAR(b.max().x, 2, 0.011);
  EXPECT_NEAR(b.min().y, 0.5f, 0.011);
  EXPECT_NEAR(b.max().y, 2, 0.011);

  ASSERT_EQ(w->colliders.size(), size_t(N));
  for (int i = 0; i < N; ++i) {
    engine::Object* t = w->colliders[i].get();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->CompareTag("Water"));
    EXPECT_EQ(t->layer(), engine::Layers::NameToLayer("Water"));
    EXPECT_NE(t->GetComponent<game::WaterDetector>(), nullptr);
    const engine::Bounds tb = t->GetComponent<engine::BoxShape>()->bounds();
    // Segment 0 is centred at 0.5 * 4 / 12 - 2 = -1.833 and segment 11 at 1.833, in world units
    // despite the pool's offset and scale.
    EXPECT_NEAR(tb.center.x, (i + 0.5f) * 4.0f / N - 2, 1e-4) << i;
    // The skin adds 0.01 on each side, so a size may be off by 0.02 where an edge is off by 0.01.
    EXPECT_NEAR(tb.size().x, 4.0f / N, 0.021) << i;
    EXPECT_NEAR(tb.max().y, 2, 0.011) << i;
    // Segment triggers reach only half a unit below the surface, not down to the bottom at 0.5.
    EXPECT_NEAR(tb.min().y, 1.5f, 0.011) << i;
    // The quads are world-space meshes under the pool.
    const engine::Mesh& m = w->meshobjects[i]->GetComponent<engine::MeshDrawer>()->mesh;
    EXPECT_EQ(m.triangles, (std::vector<int>{0, 1, 3, 3, 2, 0}));
    // The pool is scaled by 2 in x, so a quad that took on that scale would be drawn twice as wide
    // as its segment.
    EXPECT_NEAR(w->meshobjects[i]->transform().lossyScale().x, 1, 1e-5);
  }
}

TEST_F(WaterTest, ADentSpreadsBothWaysAndDiesOut) {
  InLevel();
  game::Water* w = Pool(-2, 4, 2, 0, {0, 0});
  Frames(1);
  // x = 0 lies halfway along the surface, (0 + 2) / 4 * 12 = 6, so node 6 takes the push and nodes
  // 5 and 7 are its neighbours.
  w->Splash(0, -0.1f);
  EXPECT_FLOAT_EQ(w->velocities[6], -0.1f);
  EXPECT_EQ(SplashCopies(), 1);
  Steps(5);
  EXPECT_LT(w->ypositions[6], 2);
  EXPECT_LT(w->ypositions[5], 2);
  EXPECT_NEAR(w->ypositions[5], w->ypositions[7], 1e-5) << "spreads evenly to both sides";
  // The quads show the surface after spreading.
  const engine::Mesh& quad = w->meshobjects[5]->GetComponent<engine::MeshDrawer>()->mesh;
  // Quad 5 spans nodes 5 and 6: vertex 1 is its top corner at node 6, and vertex 3 sits on the
  // bottom at 0.
  EXPECT_FLOAT_EQ(quad.vertices[1].y, w->ypositions[6]);
  EXPECT_FLOAT_EQ(quad.vertices[3].y, 0);
  // With the five steps before, this makes 1.05 s since the splash, just past the effect's life.
  Steps(100);
  EXPECT_EQ(SplashCopies(), 0) << "the splash effect goes after a second";
  Steps(3000);
  EXPECT_LT(MaxOffset(*w), 1e-3f);
}

// x = 0.5 gives 1.5 and goes to node 2, 1.5 gives 4.5 and goes to 4, 2.5 gives 7.5 and goes to 8,
// 3.5 gives 10.5 and goes to 10. The ends 0 and 4 fall on nodes 0 and 12 exactly and still count
// as inside.
TEST_F(WaterTest, SplashNodeIsTheNearestWithHalvesToEven) {
  InLevel();
  game::Water* w = Pool(0, 4, 2, 0);
  Frames(1);
  // (x / 4) * 12 is an exact half for each of these.
  struct Case {
    float x;
    int node;
  } cases[] = {{0, 0}, {4, 12}, {0.5f, 2}, {1.5f, 4}, {2.5f, 8}, {3.5f, 10}};
  for (const Case& c : cases) {
    // No step runs between cases, so earlier pushes remain in the velocities; comparing with a
    // copy isolates the push of this case.
    std::vector<float> before = w->velocities;
    w->Splash(c.x, -0.1f);
    for (size_t k = 0; k < before.size(); ++k)
      EXPECT_FLOAT_EQ(w->velocities[k] - before[k], int(k) == c.node ? -0.1f : 0.0f) << "x " << c.x << " node " << k;
  }
  const std::vector<float> before = w->velocities;
  w->Splash(-0.01f, -1);
  w->Splash(4.01f, -1);
  EXPECT_EQ(w->velocities, before) << "outside the surface nothing happens";
}

TEST_F(WaterTest, OneSplashPerSegmentWithinThreeSeconds) {
  InLevel();
  game::Water* w = Pool(-2, 4, 2, 1);
  Frames(1);
  const float mid = (0.5f + 6) * 4.0f / 12 - 2;  // the centre of segment 6
  Loose("A", "Box", {mid, 4}, 1, {0.1f, 0.1f});
  // Starts 0.6 higher above the same segment, so it arrives after the first body, while the
  // segment is still resting.
  Loose("B", "Box", {mid, 4.6f}, 1, {0.1f, 0.1f});
  int most = 0;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    // The peak is kept at each step because an effect vanishes after about a second, so a count at
    // the end could miss it.
    most = std::max(most, SplashCopies());
  }
  EXPECT_EQ(most, 1) << "the second body falls into a resting segment";
  EXPECT_FALSE(w->colliders[6]->GetComponent<game::WaterDetector>()->splashEnabled);
  // Four seconds have now passed since the start. The splash came within the first, so its
  // three-second rest is over.
  Steps(300);
  EXPECT_TRUE(w->colliders[6]->GetComponent<game::WaterDetector>()->splashEnabled) << "ready again after 3 s";
}

TEST_F(WaterTest, NeighbouringSegmentsSplashEach) {
  InLevel();
  game::Water* w = Pool(-2, 4, 2, 1);
  Frames(1);
  const float seg = 4.0f / 12;
  Loose("A", "Box", {(0.5f + 3) * seg - 2, 4}, 1, {0.1f, 0.1f});
  // The centres are a third of a unit apart, at -0.833 and -0.5, so each body meets its own
  // detector. The small difference in height keeps both effects alive together, which lets the
  // peak reach 2.
  Loose("B", "Box", {(0.5f + 4) * seg - 2, 4.3f}, 1, {0.1f, 0.1f});
  int most = 0;
  for (int i = 0; i < 100; ++i) {
    Steps(1);
    most = std::max(most, SplashCopies());
  }
  EXPECT_EQ(most, 2);
  EXPECT_GT(MaxOffset(*w), 0);
}

TEST_F(WaterTest, BodyRisingThroughTheSurfaceMakesNoSplash) {
  InLevel();
  game::Water* w = Pool(-2, 4, 2, 0.5f);
  Frames(1);
  // Starts in the water but below the segment triggers, which begin at 1.5, so it has to enter one
  // from underneath.
  engine::Object* up = Loose("Up", "Box", {0, 1}, 0, {0.1f, 0.1f});
  BodyOf(up)->SetVelocity({0, 3});
  // At 3 units per second, 0.6 s lifts it by about 1.8, from 1 to 2.8, well clear of the surface
  // at 2.
  Steps(60);
  EXPECT_GT(At(up).y, 2.5f);
  EXPECT_EQ(SplashCopies(), 0);
  // Exact equality is meant: an undisturbed surface must not drift at all.
  EXPECT_EQ(MaxOffset(*w), 0);
}

TEST_F(WaterTest, HiddenLineFreezesAndResumesAtCurrentHeights) {
  InLevel();
  game::Water* w = Pool(-2, 4, 2, 0);
  Frames(1);
  w->Splash(0, -0.1f);
  // Lets the dent start moving, so the line is caught with node 6 in motion and a later change can
  // be seen.
  Steps(2);
  w->SetWaterLine(false);
  const engine::Vec3 frozen = w->waterLine->GetPosition(6);
  Steps(10);
  EXPECT_EQ(w->waterLine->GetPosition(6), frozen);
  EXPECT_FALSE(w->waterLine->enabled());
  w->SetWaterLine(true);
  Steps(1);
  EXPECT_NE(w->waterLine->GetPosition(6), frozen);
  EXPECT_TRUE(w->waterLine->enabled());
}

TEST_F(WaterTest, TooNarrowWaterBuildsNothingAndIgnoresSplashes) {
  InLevel();
  game::Water* w = Pool(0, 0.4f, 2, 0);
  Frames(1);
  EXPECT_EQ(w->segmentCount(), 0);
  EXPECT_TRUE(w->colliders.empty());
  EXPECT_FALSE(w->waterLine);
  // The point is within the pool's width, so it is the lack of nodes, not the range check, that is
  // tested here. The steps after it run the update with nothing built.
  w->Splash(0.2f, -0.1f);
  Steps(5);
  EXPECT_EQ(SplashCopies(), 0);
}

TEST_F(WaterTest, WithoutItsBoxChildTheWaterStaysUnbuilt) {
  InLevel();
  engine::Object* o = rt->CreateObject("BarePool");
  auto* w = o->AddComponent<game::Water>();
  Frames(2);
  EXPECT_EQ(w->segmentCount(), 0);
  // There is no expectation here: the call only has to return without touching nodes that were
  // never made.
  w->Splash(0, -0.1f);
}

TEST_F(WaterTest, ADetectorWithNoWaterAboveItMakesNoSplashAndStaysReady) {
  InLevel();
  engine::Object* lone = rt->CreateObject("Trigger");
  lone->transform().SetPosition({0, 2, 0});
  lone->AddComponent<engine::BoxShape>()->SetTrigger(true);
  auto* detector = lone->AddComponent<game::WaterDetector>();
  Loose("Falling", "Box", {0, 4}, 1, {0.1f, 0.1f});
  Steps(100);
  // The detector must not spend its one splash, and so begin its rest, when there is no water to
  // pass the hit to.
  EXPECT_TRUE(detector->splashEnabled);
  EXPECT_EQ(SplashCopies(), 0);
}

}  // namespace
