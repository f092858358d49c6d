// Ground pieces on the real engine: one point list becomes the outline line, the solid
// polygon and the textured mesh; the edge chain steps aside only when the polygon is there.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/edge_shape.hpp"
#include "engine/physics/polygon_shape.hpp"
#include "engine/render/line_drawer.hpp"
#include "engine/render/mesh_drawer.hpp"
#include "game/scenery/ground.hpp"
#include "game/scenery/triangulator.hpp"
#include "mechanisms_fixture.hpp"

namespace {

using engine::Vec2;

// Puts a point list on an EdgeShape, lets game::Ground pass it on during the first frame, and
// checks what the polygon, line and mesh received. Some tests drop a crate instead, to see which
// shape really collides. The corner tests work on the list itself, first through the static
// CornerPoints and then through the AddCornerPoints operation, which writes the result back to the
// edge. The ground tests call InLevel() before building anything.
class GroundTest : public mechanisms_test::MechanismTest {
 protected:
  // Points are local to an object at (-4, 1), so local (0, 2) is world (-4, 3). The other
  // components stay unfilled until a frame has run.
  engine::Object* MakeGround(const std::vector<Vec2>& pts, bool withPolygon = true, float coef = 7) {
    engine::Object* g = rt->CreateObject("Ground");
    g->SetTag("Ground");
    g->transform().SetPosition({-4, 1, 0});
    g->AddComponent<engine::EdgeShape>()->SetPoints(pts);
    if (withPolygon) g->AddComponent<engine::PolygonShape>();
    g->AddComponent<engine::LineDrawer>();
    g->AddComponent<engine::MeshDrawer>();
    g->AddComponent<game::Ground>()->textureScaleCoef = coef;
    return g;
  }
};

const std::vector<Vec2> kHill = {{0, 0}, {7, 14}, {9, 3}, {12, 0}};

TEST_F(GroundTest, OnePointListMakesLineOutlineAndTexturedMesh) {
  InLevel();
  engine::Object* g = MakeGround(kHill);
  Frames(1);
  auto* edge = g->GetComponent<engine::EdgeShape>();
  auto* poly = g->GetComponent<engine::PolygonShape>();
  auto* line = g->GetComponent<engine::LineDrawer>();
  auto* holder = g->GetComponent<engine::MeshDrawer>();
  EXPECT_FALSE(edge->enabled()) << "the authoring chain steps aside in play";
  EXPECT_TRUE(poly->inWorld());
  EXPECT_EQ(poly->points(), kHill);
  EXPECT_FALSE(line->useWorldSpace);
  ASSERT_EQ(line->positionCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(line->GetPosition(i), engine::Vec3(kHill[i], 0));
  const engine::Mesh& m = holder->mesh;
  ASSERT_EQ(m.vertices.size(), 4u);
  // Running the same triangulator checks that Ground passes the indices on in unchanged order. The
  // count below is independent of it: four points make two triangles, hence 6 indices.
  const std::vector<int32_t> tris = game::Triangulator(kHill).Triangulate();
  EXPECT_EQ(m.triangles, std::vector<int>(tris.begin(), tris.end()));
  EXPECT_EQ(m.triangles.size(), 6u);
  ASSERT_EQ(m.uv.size(), 4u);
  // Coordinates are (-x / coef, y / coef), so point (7, 14) with coefficient 7 gives (-1, 2).
  EXPECT_NEAR(m.uv[1].x, -1, 1e-6);
  EXPECT_NEAR(m.uv[1].y, 2, 1e-6);
  EXPECT_NEAR(g->GetComponent<game::Ground>()->textureScale, 2, 1e-6) << "height 14 / 7";
  ASSERT_EQ(m.normals.size(), 4u);
  EXPECT_NEAR(m.normals[0].z, -1, 1e-5) << "clockwise triangles face the camera";
}

TEST_F(GroundTest, FallingCrateLandsOnTheSolidOutline) {
  InLevel();
  MakeGround({{0, 0}, {0, 2}, {8, 2}, {8, 0}});  // a flat-topped block from x -4 to 4, top at y 3
  engine::Object* box = Loose("Crate", "Box", {0, 6});
  RunFor(2);
  // The top at y 3 plus 0.2 from the crate's bottom to its centre.
  EXPECT_NEAR(At(box).y, 3.2f, 0.05f);
}

TEST_F(GroundTest, TextureCoordinatesUseTheDirectFormEvenWhenFlat) {
  InLevel();
  struct Case {
    std::vector<Vec2> pts;
    float coef;
    // Zero and negative coefficients fall back to 7; positive ones are used as given. With 3.5,
    // the point (3.5, 7) maps to (-1, 2).
    float usedCoef;
  } cases[] = {{{{0, 0}, {7, 0}, {14, 0}}, 7, 7},      // no height: still -x/7
               {{{0, 0}, {3.5f, 7}, {7, 0}}, 3.5f, 3.5f},
               {{{0, 0}, {3.5f, 7}, {7, 0}}, 0, 7},    // unusable coefficient: the default
               {{{0, 0}, {3.5f, 7}, {7, 0}}, -2, 7}};
  for (const Case& c : cases) {
    engine::Object* g = MakeGround(c.pts, true, c.coef);
    Frames(1);
    const engine::Mesh& m = g->GetComponent<engine::MeshDrawer>()->mesh;
    ASSERT_EQ(m.uv.size(), c.pts.size());
    for (size_t i = 0; i < c.pts.size(); ++i) {
      EXPECT_FLOAT_EQ(m.uv[i].x, -c.pts[i].x / c.usedCoef) << "coef " << c.coef << " point " << i;
      EXPECT_FLOAT_EQ(m.uv[i].y, c.pts[i].y / c.usedCoef) << "coef " << c.coef << " point " << i;
    }
    // Covers the flat list and the zero coefficient, where a plain division could produce infinity
    // or NaN.
    EXPECT_TRUE(std::isfinite(g->GetComponent<game::Ground>()->textureScale));
  }
}

TEST_F(GroundTest, TwoPointsGiveNoTrianglesButLineAndOutlineAreSet) {
  InLevel();
  engine::Object* g = MakeGround({{0, 0}, {5, 1}});
  Frames(1);
  // Two points enclose no area, yet the line and polygon must still receive them.
  EXPECT_TRUE(g->GetComponent<engine::MeshDrawer>()->mesh.triangles.empty());
  EXPECT_EQ(g->GetComponent<engine::LineDrawer>()->positionCount(), 2);
  EXPECT_EQ(g->GetComponent<engine::PolygonShape>()->points(), (std::vector<Vec2>{{0, 0}, {5, 1}}));
}

TEST_F(GroundTest, WithoutAnOutlineTheEdgeChainKeepsColliding) {
  InLevel();
  engine::Object* g = MakeGround({{0, 2}, {8, 2}}, false);
  engine::Object* box = Loose("Crate", "Box", {0, 6});
  RunFor(2);
  EXPECT_TRUE(g->GetComponent<engine::EdgeShape>()->enabled());
  // The chain lies at world y 3, from x -4 to 4 under the crate. Had the edge been switched off
  // with no polygon to replace it, the crate would be far below after 2 s.
  EXPECT_GT(At(box).y, 2.9f) << "the crate rests on the chain instead of falling through";
}

TEST(GroundCorners, ChamferPullsCornersBackAlongTheirEdges) {
  struct Case {
    const char* name;
    std::vector<Vec2> in;
    float radius;
    // Each inner corner becomes two points, pulled back along its edges by three radii but at most
    // half the edge; the end points stay. With radius 0.1 the corner (1, 0) becomes (0.7, 0) and
    // (1, 0.3), while an edge 0.2 long allows only 0.1.
    std::vector<Vec2> out;
  } cases[] = {
      {"three points", {{0, 0}, {1, 0}, {1, 1}}, 0.1f, {{0, 0}, {0.7f, 0}, {1, 0.3f}, {1, 1}}},
      {"short edge: at most half", {{0, 0}, {0.2f, 0}, {0.2f, 5}}, 0.1f, {{0, 0}, {0.1f, 0}, {0.2f, 0.3f}, {0.2f, 5}}},
      {"zero-length edge: no pull", {{0, 0}, {0, 0}, {2, 0}}, 0.1f, {{0, 0}, {0, 0}, {0.3f, 0}, {2, 0}}},
      {"two points unchanged", {{0, 0}, {3, 4}}, 0.1f, {{0, 0}, {3, 4}}},
      {"one point unchanged", {{5, 5}}, 0.1f, {{5, 5}}},
      {"nothing", {}, 0.1f, {}},
  };
  for (const auto& c : cases) {
    const std::vector<Vec2> got = game::Ground::CornerPoints(c.in, c.radius);
    ASSERT_EQ(got.size(), c.out.size()) << c.name;
    for (size_t i = 0; i < got.size(); ++i) {
      // Guards the zero-length edge, whose direction cannot be found by dividing by its length.
      EXPECT_TRUE(std::isfinite(got[i].x) && std::isfinite(got[i].y)) << c.name;
      EXPECT_NEAR(got[i].x, c.out[i].x, 1e-5) << c.name << " point " << i;
      EXPECT_NEAR(got[i].y, c.out[i].y, 1e-5) << c.name << " point " << i;
    }
  }
}

TEST_F(GroundTest, AddCornerPointsReplacesTheAuthoredChain) {
  InLevel();
  engine::Object* g = MakeGround({{0, 0}, {1, 0}, {1, 1}});
  // The pull depends on this radius, so it is set before the operation runs.
  g->GetComponent<engine::EdgeShape>()->SetEdgeRadius(0.1f);
  Frames(1);
  ASSERT_TRUE(g->GetComponent<game::Ground>()->CallOperation("AddCornerPoints"));
  // Three points have one inner corner, which splits in two: 3 + 1 = 4.
  EXPECT_EQ(g->GetComponent<engine::EdgeShape>()->pointCount(), 4);
  EXPECT_EQ(g->GetComponent<game::Ground>()->newPoints.size(), 4u);
}

}  // namespace
