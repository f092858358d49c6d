/*
 * Turns a chain of points into separate Box2D edges in body coordinates, one for each step long
 * enough to matter. The setters check and store values, then call Rebuild.
 */
#include "engine/physics/edge_shape.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/detail/box2d_bridge.hpp"

namespace engine {

RICO_REGISTER(EdgeShape)

void EdgeShape::SetPoints(std::vector<Vec2> points) {
  // The whole list is checked before anything is stored, so one bad point leaves the old chain
  // intact.
  for (const Vec2& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      LogWarning(TypeName() + ": points must be finite; kept the old chain");
      return;
    }
  points_ = std::move(points);
  warnedGeometry_ = false;
  Rebuild();
}

void EdgeShape::SetEdgeRadius(float radius) {
  if (!std::isfinite(radius) || radius < 0) {
    LogWarning(TypeName() + ": edgeRadius must be 0 or more; kept " + std::to_string(edgeRadius_));
    return;
  }
  edgeRadius_ = radius;
  Rebuild();
}

void EdgeShape::BuildGeometry(const Affine2& toBody, ShapeGeometry& out) const {
  // Separate two-sided segments: Box2D's chains collide from one side only.
  float r = std::max(edgeRadius_ * toBody.MaxScale(), b2_polygonRadius);
  Vec2 prev{};
  bool have = false;
  for (const Vec2& p : points_) {
    Vec2 q = toBody.Apply(p + offset());
    // prev moves only when an edge is added, so short steps add up instead of leaving gaps: points
    // at 0, 0.6 and 1.2 slops give one edge from the first to the third.
    if (have && (q - prev).SqrMagnitude() > b2_linearSlop * b2_linearSlop) {
      b2EdgeShape e;
      e.SetTwoSided(ToB2(prev), ToB2(q));
      e.m_radius = r;
      out.edges.push_back(e);
      prev = q;
    } else if (!have) {
      prev = q;
      have = true;
    }
  }
  if (out.edges.empty() && !warnedGeometry_) {
    warnedGeometry_ = true;
    LogWarning(gameObject().Path() +
               ": EdgeShape needs at least two distinct points; it takes no part");
  }
}

}  // namespace engine
