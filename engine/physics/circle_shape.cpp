/*
 * Supplies one Box2D circle in body coordinates, its centre moved and its radius scaled by the
 * object-to-body map. SetRadius also re-arms the too-small warning.
 */
#include "engine/physics/circle_shape.hpp"

#include <cmath>

#include "engine/core/log.hpp"
#include "engine/core/object.hpp"
#include "engine/physics/detail/box2d_bridge.hpp"

namespace engine {

RICO_REGISTER(CircleShape)

void CircleShape::SetRadius(float radius) {
  if (!std::isfinite(radius) || radius < 0) {
    LogWarning(TypeName() + ": radius must be 0 or more; kept " + std::to_string(radius_));
    return;
  }
  radius_ = radius;
  warnedGeometry_ = false;
  Rebuild();
}

void CircleShape::BuildGeometry(const Affine2& toBody, ShapeGeometry& out) const {
  float r = radius_ * toBody.MaxScale();
  // Written as a negation so that a NaN radius is turned away too. Radius 0 passes the setter but
  // ends here.
  if (!(r > b2_linearSlop)) {
    if (!warnedGeometry_) {
      warnedGeometry_ = true;
      LogWarning(gameObject().Path() + ": CircleShape of radius " + std::to_string(radius_) +
                 " is too small to collide; it takes no part");
    }
    return;
  }
  b2CircleShape c;
  c.m_p = ToB2(toBody.Apply(offset()));
  c.m_radius = r;
  out.circles.push_back(c);
}

}  // namespace engine
