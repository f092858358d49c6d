#pragma once
// Ear clipping of a simple polygon given in either winding. The output is a list of
// indices into the input, three per triangle, every triangle clockwise (x right, y up):
// ears are cut counter-clockwise in the order found and the whole list is reversed at
// the end. A polygon that is not simple yields the triangles found before the search
// gave up, unreversed.

#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace game {

class Triangulator {
 public:
  explicit Triangulator(std::vector<engine::Vec2> points) : m_points(std::move(points)) {}
  std::vector<int32_t> Triangulate() const;

  // Twice-free signed area (positive when counter-clockwise).
  static float Area(const std::vector<engine::Vec2>& points);
  // The smallest positive float this machine keeps apart from zero: an ear's corner must
  // turn left by at least this much.
  static float Epsilon();

 private:
  bool Snip(int u, int v, int w, int n, const std::vector<int>& V) const;
  static bool InsideTriangle(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, engine::Vec2 p);

  std::vector<engine::Vec2> m_points;
};

}  // namespace game
