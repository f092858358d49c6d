// Convex pieces for Box2D, which takes only convex polygons of up to 8 points.
// Written here because Box2D 2.4 ships no decomposition: ear clipping cuts the outline
// into triangles, then Hertel-Mehlhorn merging glues neighbours back together while the
// union stays convex and small enough (at most four times the minimum number of pieces).

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/physics/detail/box2d_bridge.hpp"

namespace engine {

namespace {

float Cross(Vec2 o, Vec2 a, Vec2 b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

float SignedArea(const std::vector<Vec2>& p) {
  float s = 0;
  for (size_t i = 0, n = p.size(); i < n; ++i) {
    const Vec2& a = p[i];
    const Vec2& b = p[(i + 1) % n];
    s += a.x * b.y - b.x * a.y;
  }
  return s * 0.5f;
}

// Box2D welds points closer than half a linear slop; stay clear of that.
constexpr float kWeld = 0.5f * b2_linearSlop;

bool InsideTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  // Inclusive: a point on an edge blocks the ear, which keeps the pieces from touching
  // the rest of the outline through a zero-width seam.
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

bool IsConvexLoop(const std::vector<Vec2>& pts, const std::vector<int>& loop) {
  size_t n = loop.size();
  for (size_t i = 0; i < n; ++i) {
    Vec2 a = pts[loop[(i + n - 1) % n]], b = pts[loop[i]], c = pts[loop[(i + 1) % n]];
    if (Cross(a, b, c) < -1e-7f) return false;
  }
  return true;
}

// Hertel-Mehlhorn: remove diagonals whose removal keeps both sides one convex piece.
// Greedy in a fixed order: the first pair (p, q), p < q, sharing an edge e of p (in p's
// order) whose union is convex and small enough is merged into p, and the search starts
// again. Only neighbours across an edge can merge, and after a merge only pairs with the
// changed piece are new, so the search resumes at the lowest piece that can be one of
// them rather than at the first: the same pieces in the same order, without the cubic
// cost on long outlines.
void MergeConvex(const std::vector<Vec2>& pts, std::vector<std::vector<int>>& polys) {
  auto key = [](int a, int b) { return (static_cast<unsigned long long>(static_cast<unsigned>(a)) << 32) | static_cast<unsigned>(b); };
  std::unordered_map<unsigned long long, size_t> owner;  // directed edge -> piece
  std::vector<char> alive(polys.size(), 1);
  auto addEdges = [&](size_t p) {
    const auto& P = polys[p];
    for (size_t e = 0; e < P.size(); ++e) owner[key(P[e], P[(e + 1) % P.size()])] = p;
  };
  auto dropEdges = [&](size_t p) {
    const auto& P = polys[p];
    for (size_t e = 0; e < P.size(); ++e) {
      auto it = owner.find(key(P[e], P[(e + 1) % P.size()]));
      if (it != owner.end() && it->second == p) owner.erase(it);
    }
  };
  for (size_t p = 0; p < polys.size(); ++p) addEdges(p);
  // Pieces across an edge of p, above p, in ascending order.
  std::vector<size_t> near;
  auto neighbours = [&](size_t p, bool above) {
    near.clear();
    const auto& P = polys[p];
    for (size_t e = 0; e < P.size(); ++e) {
      auto it = owner.find(key(P[(e + 1) % P.size()], P[e]));
      if (it != owner.end() && alive[it->second] && it->second != p && (!above || it->second > p))
        near.push_back(it->second);
    }
    std::sort(near.begin(), near.end());
    near.erase(std::unique(near.begin(), near.end()), near.end());
  };
  size_t p = 0;
  while (p < polys.size()) {
    if (!alive[p]) {
      ++p;
      continue;
    }
    bool merged = false;
    neighbours(p, true);
    const std::vector<size_t> candidates = near;
    for (size_t q : candidates) {
      auto& P = polys[p];
      auto& Q = polys[q];
      if (P.size() + Q.size() - 2 > static_cast<size_t>(b2_maxPolygonVertices)) continue;
      for (size_t e = 0; e < P.size() && !merged; ++e) {
        int va = P[e], vb = P[(e + 1) % P.size()];
        // Q runs the shared edge the other way: vb -> va.
        auto it = std::find(Q.begin(), Q.end(), vb);
        if (it == Q.end()) continue;
        size_t qi = static_cast<size_t>(it - Q.begin());
        if (Q[(qi + 1) % Q.size()] != va) continue;
        std::vector<int> u;
        for (size_t k = 0; k < P.size(); ++k) u.push_back(P[(e + 1 + k) % P.size()]);  // vb ... va
        for (size_t k = 2; k < Q.size(); ++k) u.push_back(Q[(qi + k) % Q.size()]);    // after va ... before vb
        if (!IsConvexLoop(pts, u)) continue;
        dropEdges(p);
        dropEdges(q);
        P = std::move(u);
        alive[q] = 0;
        Q.clear();
        addEdges(p);
        merged = true;
      }
      if (merged) break;
    }
    if (!merged) {
      ++p;
      continue;
    }
    // Everything below p is unchanged and found nothing before; only the new p and its
    // neighbours below it may pair now.
    neighbours(p, false);
    size_t restart = p;
    for (size_t q : near) restart = std::min(restart, q);
    p = restart;
  }
  size_t w = 0;
  for (size_t i = 0; i < polys.size(); ++i)
    if (alive[i]) {
      if (w != i) polys[w] = std::move(polys[i]);
      ++w;
    }
  polys.resize(w);
}

}  // namespace

bool AddConvex(const std::vector<Vec2>& in, float radius, ShapeGeometry& out) {
  std::vector<Vec2> pts;
  for (const Vec2& p : in) {
    bool dup = false;
    for (const Vec2& q : pts)
      if ((p - q).SqrMagnitude() < kWeld * kWeld * 4) dup = true;
    if (!dup) pts.push_back(p);
  }
  if (pts.size() < 3 || pts.size() > b2_maxPolygonVertices) return false;
  // Box2D divides by the area when it finds the centroid.
  if (std::fabs(SignedArea(pts)) < 1e-6f) return false;
  b2Vec2 v[b2_maxPolygonVertices];
  for (size_t i = 0; i < pts.size(); ++i) v[i] = ToB2(pts[i]);
  b2PolygonShape s;
  s.Set(v, static_cast<int32>(pts.size()));
  s.m_radius = std::max(radius, b2_polygonRadius);
  out.polygons.push_back(s);
  return true;
}

bool DecomposePolygon(const std::vector<Vec2>& outline, std::vector<std::vector<Vec2>>& pieces) {
  // Clean: drop repeated points (and a closing copy of the first) and straight corners.
  std::vector<Vec2> pts;
  for (const Vec2& p : outline)
    if (pts.empty() || (p - pts.back()).SqrMagnitude() > kWeld * kWeld * 4) pts.push_back(p);
  while (pts.size() > 1 && (pts.front() - pts.back()).SqrMagnitude() <= kWeld * kWeld * 4)
    pts.pop_back();
  for (bool changed = true; changed && pts.size() >= 3;) {
    changed = false;
    for (size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
      size_t n = pts.size();
      Vec2 a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
      float len = (c - a).Magnitude();
      if (std::fabs(Cross(a, b, c)) <= 1e-6f * std::max(1.0f, len * len)) {
        pts.erase(pts.begin() + static_cast<long>(i));
        changed = true;
        break;
      }
    }
  }
  if (pts.size() < 3) return false;
  if (SignedArea(pts) < 0) std::reverse(pts.begin(), pts.end());
  const int n = static_cast<int>(pts.size());

  std::vector<int> all(n);
  for (int i = 0; i < n; ++i) all[i] = i;
  if (n <= b2_maxPolygonVertices && IsConvexLoop(pts, all)) {
    pieces.push_back(pts);
    return true;
  }

  // Ear clipping.
  std::vector<std::vector<int>> polys;
  std::vector<int> ring = all;
  bool simple = true;
  int guard = 0;
  size_t i = 0;
  while (ring.size() > 3) {
    size_t m = ring.size();
    if (guard++ > static_cast<int>(m) * 2) {
      simple = false;  // no ear left: the outline crosses itself
      break;
    }
    size_t ip = (i + m - 1) % m, in = (i + 1) % m;
    Vec2 a = pts[ring[ip]], b = pts[ring[i]], c = pts[ring[in]];
    bool ear = Cross(a, b, c) > 1e-9f;
    for (size_t k = 0; ear && k < m; ++k) {
      if (k == ip || k == i || k == in) continue;
      Vec2 p = pts[ring[k]];
      if ((p - a).SqrMagnitude() < 1e-12f || (p - b).SqrMagnitude() < 1e-12f ||
          (p - c).SqrMagnitude() < 1e-12f)
        continue;
      if (InsideTriangle(p, a, b, c)) ear = false;
    }
    if (ear) {
      polys.push_back({ring[ip], ring[i], ring[in]});
      ring.erase(ring.begin() + static_cast<long>(i));
      guard = 0;
      if (i >= ring.size()) i = 0;
    } else {
      i = (i + 1) % m;
    }
  }
  if (simple && ring.size() == 3 && Cross(pts[ring[0]], pts[ring[1]], pts[ring[2]]) > 0)
    polys.push_back(ring);

  MergeConvex(pts, polys);
  for (const auto& poly : polys) {
    std::vector<Vec2> piece;
    for (int k : poly) piece.push_back(pts[k]);
    pieces.push_back(std::move(piece));
  }
  return simple;
}

}  // namespace engine
