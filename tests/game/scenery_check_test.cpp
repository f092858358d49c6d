// The level check's rules for ground pieces and water, on built objects and on the
// shipped templates.
#include <gtest/gtest.h>

#include "engine/physics/box_shape.hpp"
#include "engine/physics/edge_shape.hpp"
#include "engine/physics/polygon_shape.hpp"
#include "engine/render/mesh_drawer.hpp"
#include "engine/scene/instantiate.hpp"
#include "game/level/mechanism_check.hpp"
#include "game/scenery/ground.hpp"
#include "game/scenery/outline_fault.hpp"
#include "game/scenery/water.hpp"
#include "mechanisms_fixture.hpp"

namespace {

using engine::Vec2;

TEST(OutlineFault, SimpleOutlinesPassOthersAreNamed) {
  // In the bow tie the edges (0,0)-(2,2) and (2,0)-(0,2) meet at (1,1). In the next case the
  // corner (2,0) only touches the bottom edge, which counts as crossing too. The repeated point
  // still encloses an area of 0.5, so a test for area alone would let it through.
  struct Case {
    const char* name;
    std::vector<Vec2> pts;
    const char* fault;  // a part of the message, "" when usable
  } cases[] = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, ""},
      {"concave L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, ""},
      {"bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 2}}, "crosses itself"},
      {"edge touching a far corner", {{0, 0}, {4, 0}, {4, 2}, {2, 0}, {0, 2}}, "crosses itself"},
      {"two points", {{0, 0}, {1, 0}}, "at least 3"},
      {"nothing", {}, "at least 3"},
      {"on one line", {{0, 0}, {1, 0}, {2, 0}}, "no area"},
      {"repeated point", {{0, 0}, {1, 0}, {1, 0}, {1, 1}}, "zero-length"},
  };
  for (const Case& c : cases) {
    const std::string f = game::OutlineFault(c.pts);
    // An empty expectation needs the exact comparison: searching for "" succeeds at 0 in every
    // string, so the other branch would pass whatever fault came back.
    if (*c.fault == 0)
      EXPECT_EQ(f, "") << c.name;
    else
      EXPECT_NE(f.find(c.fault), std::string::npos) << c.name << ": " << f;
  }
}

// Ground and Pool hang their objects under root, and Check reads the tree below it. root starts
// null and the helpers dereference it, so a test creates it first.
class SceneryCheckTest : public mechanisms_test::MechanismTest {
 protected:
  engine::Object* Ground(const std::string& name, std::vector<Vec2> pts, bool polygon = true) {
    engine::Object* g = rt->CreateObject(name, &root->transform());
    g->AddComponent<engine::EdgeShape>()->SetPoints(std::move(pts));
    if (polygon) g->AddComponent<engine::PolygonShape>();
    g->AddComponent<game::Ground>();
    return g;
  }
  // The width goes on the child's box, not on the Water object; with withBox false there is no
  // WaterLine child and width is unused.
  engine::Object* Pool(const std::string& name, float width, bool withBox = true) {
    engine::Object* w = rt->CreateObject(name, &root->transform());
    if (withBox) {
      engine::Object* line = rt->CreateObject("WaterLine", &w->transform());
      line->AddComponent<engine::BoxShape>()->SetSize({width, 1});
    }
    w->AddComponent<game::Water>();
    return w;
  }
  std::vector<std::string> Check() { return game::CheckMechanisms(*root); }
  engine::Object* root = nullptr;
};

TEST_F(SceneryCheckTest, GroundNeedsASimpleOutlineOfThreePointsAndACollisionOutline) {
  root = rt->CreateObject("Level");
  Ground("Good", {{0, 0}, {0, 2}, {5, 3}, {5, 0}});
  Ground("Crossed", {{0, 0}, {2, 2}, {2, 0}, {0, 2}});
  Ground("Short", {{0, 0}, {3, 0}});
  // Same points as Good, so the missing PolygonShape is the one thing left to report.
  Ground("Hollow", {{0, 0}, {0, 2}, {5, 3}, {5, 0}}, false);
  const std::vector<std::string> faults = Check();
  ASSERT_EQ(faults.size(), 3u) << testing::PrintToString(faults);
  EXPECT_NE(faults[0].find("Level/Crossed: Ground outline crosses itself"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("Level/Short: Ground outline has 2 points"), std::string::npos) << faults[1];
  EXPECT_NE(faults[2].find("Level/Hollow: Ground has no PolygonShape"), std::string::npos) << faults[2];
}

TEST_F(SceneryCheckTest, WaterMustBeWideEnoughForASegment) {
  root = rt->CreateObject("Level");
  // The limit itself is a fault: 0.5 fails and 0.51 passes. A negative width of -3 is expected to
  // pass.
  struct Case {
    float width;
    bool fault;
  } cases[] = {{0.4f, true}, {0.5f, true}, {0.51f, false}, {6, false}, {-3, false}};
  for (const Case& c : cases) {
    // Loops over a copy, since destroying a child changes the list being walked. The removal is
    // immediate so that the last width's pond is gone before Check runs.
    for (engine::Transform* t : std::vector<engine::Transform*>(root->transform().children())) rt->DestroyImmediate(&t->gameObject());
    Pool("Pond", c.width);
    const std::vector<std::string> faults = Check();
    EXPECT_EQ(faults.size(), c.fault ? 1u : 0u) << c.width << ": " << testing::PrintToString(faults);
  }
  // The pond of width -3 is still under root here; it has no fault, so the single one expected is
  // Bare's.
  Pool("Bare", 3, false);
  const std::vector<std::string> faults = Check();
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_NE(faults[0].find("Level/Bare: Water has no child \"WaterLine\""), std::string::npos) << faults[0];
}

TEST_F(SceneryCheckTest, ShippedTerrainAndWaterTemplatesPass) {
  root = rt->CreateObject("Level");
  for (const char* name : {"GroundHill", "GroundSlope", "GroundPit", "GroundOverhang", "Water"}) {
    engine::Object* o = engine::Instantiate(name, {0, 0, 0}, engine::Quat::Identity(), &root->transform());
    ASSERT_NE(o, nullptr) << name;
  }
  EXPECT_EQ(Check(), std::vector<std::string>{});
  // The meshes are looked at only after a frame has run, whereas the check above works on freshly
  // created templates.
  Frames(1);
  for (game::Ground* g : root->GetComponentsInChildren<game::Ground>())
    EXPECT_FALSE(g->gameObject().GetComponent<engine::MeshDrawer>()->mesh.triangles.empty()) << g->gameObject().name();
}

}  // namespace
