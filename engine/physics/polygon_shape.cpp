/*
 * Turns a closed outline into Box2D geometry for one shape. A setter checks and stores the points,
 * then calls the base class's Rebuild, which comes back through BuildGeometry to read them. The
 * new points therefore have to be stored before Rebuild runs.
 */
#include "engine/physics/polygon_shape.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/detail/box2d_bridge.hpp"

namespace engine {

RICO_REGISTER(PolygonShape)

void PolygonShape::SetPoints(std::vector<Vec2> points) {
  for (const Vec2& p : points)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) {
      LogWarning(TypeName() + ": points must be finite; kept the old outline");
      return;
    }
  points_ = std::move(points);
  warnedGeometry_ = false;
  Rebuild();
}

void PolygonShape::SetPath(int index, std::vector<Vec2> points) {
  if (index != 0) {
    LogWarning(TypeName() + ": only path 0 exists; path " + std::to_string(index) + " ignored");
    return;
  }
  SetPoints(std::move(points));
}

void PolygonShape::BuildGeometry(const Affine2& toBody, ShapeGeometry& out) const {
  std::vector<Vec2> mapped;
  mapped.reserve(points_.size());
  for (const Vec2& p : points_) mapped.push_back(toBody.Apply(p + offset()));
  std::vector<std::vector<Vec2>> pieces;
  bool simple = DecomposePolygon(mapped, pieces);
  size_t added = 0;
  for (const auto& piece : pieces) added += AddConvex(piece, b2_polygonRadius, out) ? 1 : 0;
  // With no piece accepted the shape has no geometry at all; a crossing outline keeps the pieces
  // that were accepted. The flag holds this to one warning across rebuilds until SetPoints or
  // SetOffset clears it.
  if ((!simple || added == 0) && !warnedGeometry_) {
    warnedGeometry_ = true;
    LogWarning(gameObject().Path() + ": PolygonShape outline of " + std::to_string(points_.size()) +
               " points is " +
               (added == 0 ? "not a polygon with area; it takes no part"
                           : "not simple (it crosses itself); only part of it collides"));
  }
}

}  // namespace engine
