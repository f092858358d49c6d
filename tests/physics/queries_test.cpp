// Ray casts and point queries, and concave outlines split into pieces.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/project_settings.hpp"
#include "engine/physics/polygon_shape.hpp"
#include "physics/physics_fixture.hpp"

using namespace engine;
using physics_test::PhysicsTest;
using testing_support::LogCapture;

namespace {

// Three boxes along y 0, each 1 wide and 4 high: the zone from x 1.5 to 2.5, the wall from 4.5 to
// 5.5, the enemy from 9.5 to 10.5. A ray along the x axis meets them in that order.
class Queries : public PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    wall = Box("Wall", {5, 0}, {1, 4}, BodyType::Static);
    enemy = Box("Enemy", {10, 0}, {1, 4}, BodyType::Static);
    // The layer changes after the shape exists, so the mask cases also need the shape to follow
    // its object's later layer.
    enemy->SetLayer(Layers::NameToLayer("Enemy"));
    zone = Box("Zone", {2, 0}, {1, 4}, BodyType::Static);
    zone->GetComponent<BoxShape>()->SetTrigger(true);
  }
  Object *wall, *enemy, *zone;
};

TEST_F(Queries, RaycastFindsTheFirstShapeOnTheMaskedLayers) {
  uint32_t enemyOnly = Layers::GetMask({"Enemy"});
  struct Case {
    const char* what;
    Vec2 origin, dir;
    float distance;
    uint32_t mask;
    bool triggers;
    const char* expect;  // nullptr: no hit
    // The near face of the expected box, centre minus half its width: 5 - 0.5 = 4.5 for the wall.
    // Not read when no hit is expected.
    float hitX;
  } cases[] = {
      {"trigger first", {0, 0}, {1, 0}, 50, kAllLayers, true, "Zone", 1.5f},
      {"triggers skipped", {0, 0}, {1, 0}, 50, kAllLayers, false, "Wall", 4.5f},
      {"mask skips the wall", {0, 0}, {1, 0}, 50, enemyOnly, true, "Enemy", 9.5f},
      {"too short", {0, 0}, {1, 0}, 4, kAllLayers, false, nullptr, 0},
      {"unnormalised direction", {0, 0}, {7, 0}, 50, kAllLayers, false, "Wall", 4.5f},
      {"wrong way", {0, 0}, {-1, 0}, 50, kAllLayers, true, nullptr, 0},
      {"starts inside the wall: not seen", {5, 0}, {1, 0}, 50, kAllLayers, false, "Enemy", 9.5f},
      {"zero direction", {0, 0}, {0, 0}, 50, kAllLayers, true, nullptr, 0},
  };
  for (const auto& c : cases) {
    auto hit = Physics::Raycast(c.origin, c.dir, c.distance, c.mask, c.triggers);
    if (!c.expect) {
      EXPECT_FALSE(hit.has_value()) << c.what;
      continue;
    }
    ASSERT_TRUE(hit.has_value()) << c.what;
    EXPECT_EQ(hit->object->name(), c.expect) << c.what;
    EXPECT_NEAR(hit->point.x, c.hitX, 0.02f) << c.what;
    // The rays that hit run level along x, so the distance is the difference in x. For direction
    // {7, 0} it must still be 4.5 world units, not 4.5 / 7.
    EXPECT_NEAR(hit->distance, c.hitX - c.origin.x, 0.02f) << c.what;
    EXPECT_NEAR(hit->normal.x, -1, 1e-4) << c.what;
    EXPECT_EQ(hit->isTrigger, std::string(c.expect) == "Zone") << c.what;
  }
}

TEST_F(Queries, RaysSeeCodeMovesAtOnce) {
  // No step runs between the move and the ray, so the query itself has to see the new place: 3 -
  // 0.5 = 2.5.
  wall->transform().SetPosition({3, 0, 0});
  auto hit = Physics::Raycast({0, 0}, {1, 0}, 50, kAllLayers, false);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->point.x, 2.5f, 0.02f);
}

TEST_F(Queries, OverlapPointFindsShapesUnderAPoint) {
  EXPECT_EQ(Physics::OverlapPoint({5, 1})->gameObject().name(), "Wall");
  EXPECT_EQ(Physics::OverlapPoint({2, 0})->gameObject().name(), "Zone");
  EXPECT_EQ(Physics::OverlapPoint({2, 0}, kAllLayers, false), nullptr);
  // The enemy stands at this point, but on its own layer, which the mask leaves out.
  EXPECT_EQ(Physics::OverlapPoint({10, 0}, Layers::GetMask({"Default"})), nullptr);
  EXPECT_EQ(Physics::OverlapPoint({7, 0}), nullptr);
  // Covers x 4.75 to 5.25 and y 0.75 to 1.25, inside the wall, so the point {5, 1} lies in both
  // shapes.
  Object* front = Box("Front", {5, 1}, {0.5f, 0.5f}, BodyType::Static);
  auto all = Physics::OverlapPointAll({5, 1});
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(&all[0]->gameObject(), front) << "the newest first";
}

TEST_F(PhysicsTest, ConcaveOutlineCollidesOnlyWhereItIsSolid) {
  // An L: a floor from x 0..6 and a post at x 0..2 up to 6. Its notch is empty.
  Object* ell = Make("Ell", {0, 0});
  // The object gets a shape but no body, and the balls below must still land on it.
  auto* poly = ell->AddComponent<PolygonShape>();
  poly->SetPoints({{0, 0}, {6, 0}, {6, 2}, {2, 2}, {2, 6}, {0, 6}});
  EXPECT_GE(poly->fixtures().size(), 2u);
  EXPECT_EQ(Physics::OverlapPoint({4, 4}), nullptr);
  // A hit on a piece is answered with the PolygonShape that owns it, whichever piece it was.
  EXPECT_EQ(Physics::OverlapPoint({4, 1}), poly);
  EXPECT_EQ(Physics::OverlapPoint({1, 5}), poly);

  // A ray from inside one piece does not stop at the seam with the other.
  EXPECT_FALSE(Physics::Raycast({1, 1}, {1, 0}, 20).has_value());
  auto fromOutside = Physics::Raycast({10, 1}, {-1, 0}, 20);
  ASSERT_TRUE(fromOutside);
  EXPECT_NEAR(fromOutside->point.x, 6, 0.02f);

  Object* inNotch = Ball("InNotch", {4, 5}, 0.4f);
  Object* onPost = Ball("OnPost", {1, 7}, 0.4f);
  Steps(120);
  // A ball at rest has its centre one radius above the surface: 2 + 0.4 on the floor and 6 + 0.4
  // on the post. A hull that filled the notch would hold this ball higher.
  EXPECT_NEAR(Pos(inNotch).y, 2.4f, 0.05f);
  EXPECT_NEAR(Pos(onPost).y, 6.4f, 0.05f);
}

TEST_F(PhysicsTest, BadOutlinesAreReportedOnceAndTakeNoPart) {
  LogCapture log;
  Object* o = Make("Flat", {0, 0});
  auto* poly = o->AddComponent<PolygonShape>();
  // The three points lie on one line and enclose no area.
  poly->SetPoints({{0, 0}, {1, 0}, {2, 0}});
  // Holds whether the shape stays out of the world or is in it without fixtures.
  EXPECT_FALSE(poly->inWorld() && !poly->fixtures().empty());
  EXPECT_TRUE(log.Contains("Flat: PolygonShape outline of 3 points is not a polygon"));
  auto* box = Make("Tiny", {0, 0})->AddComponent<BoxShape>();
  box->SetSize({0, 0});
  EXPECT_TRUE(log.Contains("Tiny: BoxShape of size"));
  Steps(2);
  // Both objects stand at this point, so a fixture made for either of them could turn up here.
  EXPECT_EQ(Physics::OverlapPoint({0, 0}), nullptr);
}

TEST_F(PhysicsTest, LongWavyOutlineIsSolidEverywhereUnderItsLine) {
  // Terrain of 2,000 points: every piece is convex and small, and together they fill it.
  std::vector<Vec2> pts{{0, -5}};
  for (int i = 0; i < 1998; ++i) {
    // Dividing by 1997 puts the last top point at x 100, straight above the closing corner.
    const float x = 100.0f * i / 1997;
    pts.push_back({x, 2 + std::sin(x * 0.7f) + 0.3f * std::sin(x * 5.3f)});
  }
  pts.push_back({100, -5});
  Object* hill = Make("Hill", {0, 0});
  auto* poly = hill->AddComponent<PolygonShape>();
  poly->SetPoints(pts);
  ASSERT_TRUE(poly->inWorld());
  // Cutting a simple polygon of n points into triangles gives n - 2 of them, here 1998, so a
  // smaller count shows that some were merged.
  EXPECT_LT(poly->fixtures().size(), 1998u) << "triangles are merged into larger pieces";
  for (float x = 0.5f; x < 100; x += 3.7f) {
    const float top = 2 + std::sin(x * 0.7f) + 0.3f * std::sin(x * 5.3f);
    EXPECT_EQ(Physics::OverlapPoint({x, top - 0.2f}), poly) << x;
    EXPECT_EQ(Physics::OverlapPoint({x, -4}), poly) << x;
    EXPECT_EQ(Physics::OverlapPoint({x, top + 0.2f}), nullptr) << x;
  }
}

}  // namespace
