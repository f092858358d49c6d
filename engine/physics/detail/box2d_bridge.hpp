#pragma once
// Inside the physics layer only: conversions to and from Box2D, the object-to-body
// placement of a shape, and the geometry a shape hands to the world.

#include <box2d/box2d.h>

#include <cmath>
#include <vector>

#include "engine/core/math.hpp"
#include "engine/core/object.hpp"

namespace engine {

inline b2Vec2 ToB2(Vec2 v) {
  return {v.x, v.y};
}
inline Vec2 FromB2(const b2Vec2& v) {
  return {v.x, v.y};
}

// A 2D affine map: p' = (a c; b d) p + (tx, ty). Columns are the images of x and y.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  float Det() const { return a * d - b * c; }
  // Larger of the two axis scales (how a circle's radius grows).
  float MaxScale() const { return std::max(std::sqrt(a * a + b * b), std::sqrt(c * c + d * d)); }
  void Store(float out[6]) const {
    out[0] = a, out[1] = b, out[2] = c, out[3] = d, out[4] = tx, out[5] = ty;
  }
  bool Near(const float o[6]) const {
    const float v[6] = {a, b, c, d, tx, ty};
    for (int i = 0; i < 6; ++i)
      if (std::fabs(v[i] - o[i]) > 1e-4f * (1.0f + std::fabs(o[i]))) return false;
    return true;
  }
};

// Planar part of an object's world matrix.
inline Affine2 PlanarOf(const Mat4& m) {
  return {m.m[0][0], m.m[1][0], m.m[0][1], m.m[1][1], m.m[0][3], m.m[1][3]};
}

// The turn (radians) that a body placed at this object takes: read from the object's
// up axis, so a mirror across the up axis (negative x scale, 180 degrees about y) leaves
// the turn alone and goes into the shapes instead.
inline float PlanarAngle(const Affine2& w) {
  if (w.c * w.c + w.d * w.d > 1e-12f) return std::atan2(-w.c, w.d);
  return std::atan2(w.b, w.a);
}

// Object placement relative to a body frame (position p, angle th).
inline Affine2 RelativeTo(const Affine2& w, b2Vec2 p, float th) {
  float cs = std::cos(th), sn = std::sin(th);
  // R(-th) * (w - p)
  Affine2 r;
  r.a = cs * w.a + sn * w.b;
  r.b = -sn * w.a + cs * w.b;
  r.c = cs * w.c + sn * w.d;
  r.d = -sn * w.c + cs * w.d;
  float dx = w.tx - p.x, dy = w.ty - p.y;
  r.tx = cs * dx + sn * dy;
  r.ty = -sn * dx + cs * dy;
  return r;
}

// What a shape gives the world: Box2D shapes in body coordinates.
struct ShapeGeometry {
  std::vector<b2PolygonShape> polygons;
  std::vector<b2CircleShape> circles;
  std::vector<b2EdgeShape> edges;
  bool empty() const { return polygons.empty() && circles.empty() && edges.empty(); }
};

// Adds a convex polygon if Box2D can take it (3 to 8 distinct, non-collinear points).
bool AddConvex(const std::vector<Vec2>& pts, float radius, ShapeGeometry& out);

// Splits a simple polygon into convex pieces of at most b2_maxPolygonVertices points.
// Returns false when the outline is not simple (the pieces found so far are kept).
bool DecomposePolygon(const std::vector<Vec2>& outline, std::vector<std::vector<Vec2>>& pieces);

}  // namespace engine
