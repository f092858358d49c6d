// The ground's ear clipping: the order of its output on a table of polygons, and on random
// simple polygons that every triangle lies inside the outline and the areas add up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <random>
#include <vector>

#include "game/scenery/triangulator.hpp"

namespace {

using engine::Vec2;

float TriCross(Vec2 a, Vec2 b, Vec2 c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

bool InsidePolygon(const std::vector<Vec2>& poly, Vec2 p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  return in;
}

struct OrderCase {
  const char* name;
  std::vector<Vec2> points;
  std::vector<int32_t> expected;  // worked through by hand from the clipping rule
};

TEST(Triangulator, OutputOrderFollowsTheClippingRule) {
  const std::vector<OrderCase> cases = {
      {"square counter-clockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {3, 2, 1, 1, 0, 3}},
      {"square clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, {0, 1, 2, 2, 3, 0}},
      {"triangle counter-clockwise", {{0, 0}, {1, 0}, {0, 1}}, {1, 0, 2}},
      {"triangle clockwise", {{0, 0}, {0, 1}, {1, 0}}, {1, 2, 0}},
      {"two points", {{0, 0}, {1, 0}}, {}},
      {"one point", {{3, 3}}, {}},
      {"nothing", {}, {}},
      // All on one line: no corner turns, the budget runs out with nothing found.
      {"collinear", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, {}},
  };
  for (const OrderCase& c : cases)
    EXPECT_EQ(game::Triangulator(c.points).Triangulate(), c.expected) << c.name;
}

// n - 2 triangles, each clockwise and inside the outline, together as large as it.
void ExpectFilled(const std::vector<Vec2>& poly, const std::string& what) {
  const std::vector<int32_t> idx = game::Triangulator(poly).Triangulate();
  ASSERT_EQ(idx.size(), 3 * (poly.size() - 2)) << what;
  double area = 0;
  for (size_t t = 0; t < idx.size(); t += 3) {
    const Vec2 a = poly[idx[t]], b = poly[idx[t + 1]], c = poly[idx[t + 2]];
    const float cross = TriCross(a, b, c);
    EXPECT_LT(cross, 0) << what << ": triangle " << t / 3 << " is not clockwise";
    area += -cross / 2;
    const Vec2 centroid = (a + b + c) / 3;
    EXPECT_TRUE(InsidePolygon(poly, centroid)) << what << ": triangle " << t / 3 << " lies outside";
  }
  EXPECT_NEAR(area, std::fabs(game::Triangulator::Area(poly)), 1e-3 * std::max(1.0, area)) << what;
}

TEST(Triangulator, AnLShapeLeavesItsNotchEmpty) {
  std::vector<Vec2> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  for (int winding = 0; winding < 2; ++winding) {
    ExpectFilled(l, winding ? "L clockwise" : "L counter-clockwise");
    const std::vector<int32_t> idx = game::Triangulator(l).Triangulate();
    EXPECT_EQ(idx.size(), 12u);
    for (size_t t = 0; t < idx.size(); t += 3) {
      const Vec2 a = l[idx[t]], b = l[idx[t + 1]], c = l[idx[t + 2]];
      const Vec2 notch{1.5f, 1.5f};
      const bool covers = TriCross(a, b, notch) <= 0 && TriCross(b, c, notch) <= 0 && TriCross(c, a, notch) <= 0;
      EXPECT_FALSE(covers) << "triangle " << t / 3 << " covers the notch";
    }
    std::reverse(l.begin(), l.end());
  }
}

TEST(Triangulator, RandomSimplePolygonsAreFilledExactly) {
  std::mt19937 rng(1234);
  std::uniform_real_distribution<float> radius(0.5f, 5.0f);
  for (int round = 0; round < 60; ++round) {
    // Star-shaped about the origin, so simple: radii at evenly stepped angles.
    const int n = 3 + round % 40;
    std::vector<Vec2> poly;
    for (int i = 0; i < n; ++i) {
      const float a = 2 * engine::kPi * i / n;
      const float r = radius(rng);
      poly.push_back({r * std::cos(a) + 10, r * std::sin(a) - 3});
    }
    if (round % 2) std::reverse(poly.begin(), poly.end());
    ExpectFilled(poly, "random polygon " + std::to_string(round));
  }
}

TEST(Triangulator, ASelfCrossingOutlineGivesUpWithoutHanging) {
  // A bow tie: each half is an ear until none is left that passes the test.
  const std::vector<Vec2> bow = {{0, 0}, {2, 2}, {2, 0}, {0, 2}};
  const std::vector<int32_t> idx = game::Triangulator(bow).Triangulate();
  EXPECT_LE(idx.size(), 6u);
  EXPECT_EQ(idx.size() % 3, 0u);
  for (int32_t i : idx) EXPECT_TRUE(i >= 0 && i < 4);
}

TEST(Triangulator, EpsilonIsTheSmallestFloatKeptApartFromZero) {
  const float e = game::Triangulator::Epsilon();
  EXPECT_GT(e, 0.0f);
  EXPECT_TRUE(e == std::numeric_limits<float>::denorm_min() || e == std::numeric_limits<float>::min());
}

}  // namespace
