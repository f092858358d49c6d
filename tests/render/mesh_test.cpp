// Mesh helpers that the filled terrain relies on: face normals by winding, bounds.
#include <gtest/gtest.h>

#include "engine/render/mesh.hpp"

namespace {

TEST(Mesh, NormalsFaceTheCameraForClockwiseTrianglesAndAwayOtherwise) {
  struct Case {
    std::vector<int> triangles;
    // Expected z of each normal; -1 points back at a camera that looks along +z.
    float z;
  } cases[] = {{{0, 1, 2}, -1}, {{0, 2, 1}, 1}};  // (0,0) (0,1) (1,0) is clockwise
  for (const Case& c : cases) {
    engine::Mesh m;
    m.vertices = {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}};
    // The vertices stay the same and two indices swap, so winding alone turns the normal round.
    m.triangles = c.triangles;
    m.RecalculateNormals();
    ASSERT_EQ(m.normals.size(), 3u);
    for (const engine::Vec3& n : m.normals) {
      EXPECT_FLOAT_EQ(n.z, c.z);
      EXPECT_FLOAT_EQ(n.x, 0);
    }
  }
}

TEST(Mesh, BoundsSpanTheVertices) {
  engine::Mesh m;
  // x runs from -1 to 3, a size of 4; y from -4 to 2, a size of 6 centred at -1.
  m.vertices = {{-1, 2, 0}, {3, -4, 0}, {0, 0, 0}};
  m.RecalculateBounds();
  EXPECT_FLOAT_EQ(m.bounds().size.x, 4);
  EXPECT_FLOAT_EQ(m.bounds().size.y, 6);
  EXPECT_FLOAT_EQ(m.bounds().center.y, -1);
}

}  // namespace
