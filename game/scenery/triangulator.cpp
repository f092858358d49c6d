/*
 * Cuts a polygon into triangles by walking a shrinking ring of indices, V. Area decides the order
 * in which the ring is filled, Snip judges whether three neighbours form an ear, and Triangulate
 * removes the middle one of each ear until two are left.
 */
#include "game/scenery/triangulator.hpp"

#include <algorithm>
#include <limits>

namespace game {

float Triangulator::Area(const std::vector<engine::Vec2>& points) {
  const int n = static_cast<int>(points.size());
  float a = 0;
  // Starting p at the last point includes the closing edge; the square (0,0), (1,0), (1,1), (0,1)
  // gives 1.
  for (int p = n - 1, q = 0; q < n; p = q++) a += points[p].x * points[q].y - points[q].x * points[p].y;
  return a * 0.5f;
}

float Triangulator::Epsilon() {
  // A machine that flushes subnormals to zero would see the smallest one as zero.
  volatile float tiny = std::numeric_limits<float>::denorm_min();
  return tiny * 1.0f != 0.0f ? std::numeric_limits<float>::denorm_min() : std::numeric_limits<float>::min();
}

bool Triangulator::InsideTriangle(engine::Vec2 a, engine::Vec2 b, engine::Vec2 c, engine::Vec2 p) {
  const float cCrossAp = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  const float aCrossBp = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
  const float bCrossCp = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
  // Edges count as inside, so a point lying on the border also blocks the ear.
  return aCrossBp >= 0.0f && bCrossCp >= 0.0f && cCrossAp >= 0.0f;
}

bool Triangulator::Snip(int u, int v, int w, int n, const std::vector<int>& V) const {
  const engine::Vec2 a = m_points[V[u]], b = m_points[V[v]], c = m_points[V[w]];
  // Refuses right turns and flat corners, which would give inverted or empty triangles.
  if ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < Epsilon()) return false;
  for (int p = 0; p < n; ++p) {
    if (p == u || p == v || p == w) continue;
    if (InsideTriangle(a, b, c, m_points[V[p]])) return false;
  }
  return true;
}

std::vector<int32_t> Triangulator::Triangulate() const {
  std::vector<int32_t> out;
  const int n = static_cast<int>(m_points.size());
  if (n < 3) return out;
  std::vector<int> V(n);
  // Makes the ring counter-clockwise whatever the input, as Snip and InsideTriangle expect.
  if (Area(m_points) > 0)
    for (int i = 0; i < n; ++i) V[i] = i;
  else
    for (int i = 0; i < n; ++i) V[i] = (n - 1) - i;

  int nv = n;
  // Tries allowed since the last cut: two rounds of the ring, so the loop ends even if no ear
  // exists.
  int count = 2 * nv;
  for (int v = nv - 1; nv > 2;) {
    if (count-- <= 0) return out;  // not simple: what was found, unreversed
    int u = v;
    if (nv <= u) u = 0;
    v = u + 1;
    if (nv <= v) v = 0;
    int w = v + 1;
    if (nv <= w) w = 0;
    if (Snip(u, v, w, nv, V)) {
      out.push_back(V[u]);
      out.push_back(V[v]);
      out.push_back(V[w]);
      V.erase(V.begin() + v);
      --nv;
      count = 2 * nv;
    }
  }
  // The unit square gives 3,0,1, 1,2,3, which becomes 3,2,1, 1,0,3.
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace game
