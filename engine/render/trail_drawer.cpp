/*
 * Keeps a queue of timed points: each late update adds the object's place if it moved far enough,
 * drops points that are too old and copies the rest into the line's positions.
 */
#include "engine/render/trail_drawer.hpp"

#include <cmath>

#include "engine/core/object.hpp"
#include "engine/core/time.hpp"

namespace engine {

RICO_REGISTER(TrailDrawer)

void TrailDrawer::Clear() {
  points_.clear();
  positions.clear();
}

void TrailDrawer::OnLateUpdate() {
  const double now = Time::time();
  const Vec3 at = transform().position();
  // A negative or non-finite distance counts as 0, which adds a point on every update.
  const float step = std::isfinite(minVertexDistance) ? std::max(0.0f, minVertexDistance) : 0.0f;
  if (points_.empty() || (at - points_.back().at).Magnitude() >= step) points_.push_back({at, now});
  const double keep = std::isfinite(time) ? std::max(0.0f, time) : 0.0;
  // The newest point stays: it is where the streak meets its object.
  while (points_.size() > 1 && now - points_.front().when > keep) points_.pop_front();
  // The points are world positions, so the line must not be placed by the object's transform as
  // well.
  useWorldSpace = true;
  positions.clear();
  for (const Point& p : points_) positions.push_back(p.at);
}

}  // namespace engine
