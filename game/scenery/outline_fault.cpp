/*
 * Looks for the first reason an outline cannot be used and returns it as text, or an empty string.
 * The checks build on each other: the count comes before any indexing, finite values before any
 * geometry, and crossings before the area.
 */
#include "game/scenery/outline_fault.hpp"

#include <algorithm>
#include <cmath>

#include "game/scenery/triangulator.hpp"

namespace game {

namespace {

double Cross(engine::Vec2 o, engine::Vec2 a, engine::Vec2 b) {
  return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

bool OnSegment(engine::Vec2 a, engine::Vec2 b, engine::Vec2 p) {
  return std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= p.y &&
         p.y <= std::max(a.y, b.y);
}

// Closed segments ab and cd share a point.
bool Meet(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, engine::Vec2 d) {
  // Each sign tells on which side of one segment an end of the other lies; two strict changes of
  // side mean a true crossing.
  const double d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  // A zero means the end lies on the other segment's line, so it touches only if it is also within
  // that segment's bounds.
  return (d1 == 0 && OnSegment(c, d, a)) || (d2 == 0 && OnSegment(c, d, b)) || (d3 == 0 && OnSegment(a, b, c)) ||
         (d4 == 0 && OnSegment(a, b, d));
}

}  // namespace

std::string OutlineFault(const std::vector<engine::Vec2>& p) {
  const size_t n = p.size();
  if (n < 3) return "has " + std::to_string(n) + " point" + (n == 1 ? "" : "s") + "; an outline needs at least 3";
  for (engine::Vec2 v : p)
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return "has a point that is not a number";
  for (size_t i = 0; i < n; ++i)
    if (p[i] == p[(i + 1) % n]) return "repeats point " + std::to_string(i) + " (a zero-length edge)";
  for (size_t i = 0; i < n; ++i) {
    const engine::Vec2 a = p[i], b = p[(i + 1) % n];
    for (size_t j = i + 1; j < n; ++j) {
      // Neighbours share a corner by design.
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      // For (0,0), (2,2), (2,0), (0,2), edges 0 and 2 meet at (1,1). The signed area of this shape
      // is 0 too, so testing the area first would give the wrong reason.
      if (Meet(a, b, p[j], p[(j + 1) % n]))
        return "crosses itself: edge " + std::to_string(i) + " meets edge " + std::to_string(j);
    }
  }
  // Catches folds between neighbours, which the loop skips: (0,0), (2,0), (1,0) gets this far.
  if (std::fabs(Triangulator::Area(p)) < 1e-6f) return "encloses no area (its points lie on one line)";
  return {};
}

}  // namespace game
