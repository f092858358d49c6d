/*
 * Supplies a rectangle to the physics world as one convex Box2D polygon in body coordinates. The
 * setters refuse bad values, store good ones and call Rebuild; BuildGeometry works from the stored
 * size, edge radius and offset.
 */
#include "engine/physics/box_shape.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/detail/box2d_bridge.hpp"

namespace engine {

RICO_REGISTER(BoxShape)

void BoxShape::SetSize(Vec2 size) {
  // Negative sizes pass: they only mirror the corners, and AddConvex tests the area without its
  // sign.
  if (!std::isfinite(size.x) || !std::isfinite(size.y)) {
    LogWarning(TypeName() + ": size must be finite; kept the old one");
    return;
  }
  size_ = size;
  warnedGeometry_ = false;
  Rebuild();
}

void BoxShape::SetEdgeRadius(float radius) {
  if (!std::isfinite(radius) || radius < 0) {
    LogWarning(TypeName() + ": edgeRadius must be 0 or more; kept " + std::to_string(edgeRadius_));
    return;
  }
  edgeRadius_ = radius;
  Rebuild();
}

void BoxShape::BuildGeometry(const Affine2& toBody, ShapeGeometry& out) const {
  Vec2 h{size_.x * 0.5f, size_.y * 0.5f};
  Vec2 o = offset();
  // Size (2, 1) at offset 0 gives (-1, -0.5), (1, -0.5), (1, 0.5), (-1, 0.5) before the map.
  std::vector<Vec2> corners = {toBody.Apply(o + Vec2{-h.x, -h.y}),
                               toBody.Apply(o + Vec2{h.x, -h.y}), toBody.Apply(o + Vec2{h.x, h.y}),
                               toBody.Apply(o + Vec2{-h.x, h.y})};
  if (AddConvex(corners, edgeRadius_ * toBody.MaxScale(), out)) return;
  // Warns once, until SetSize clears the flag.
  if (!warnedGeometry_) {
    warnedGeometry_ = true;
    LogWarning(gameObject().Path() + ": BoxShape of size (" + std::to_string(size_.x) + ", " +
               std::to_string(size_.y) +
               ") is too small (or scaled flat) to collide; it takes no part");
  }
}

}  // namespace engine
