#pragma once
// PolygonShape: a closed outline (`points`, in the object's own coordinates, shifted by
// `offset`). Any simple polygon works, convex or not, in either winding: it is split
// into convex pieces for the solver, but behaves as one shape (one contact per touching
// pair, one ray hit, one trigger overlap).

#include <vector>

#include "engine/physics/shape.hpp"

namespace engine {

class PolygonShape : public Shape {
  RICO_COMPONENT(PolygonShape, Shape)
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void SetPoints(std::vector<Vec2> points);
  // The outline; only path 0 exists.
  void SetPath(int index, std::vector<Vec2> points);
  int pathCount() const { return 1; }

  static void Describe(TypeBuilder<PolygonShape>& t) {
    t.Property("points", &PolygonShape::pointsCopy, &PolygonShape::SetPoints);
  }

 protected:
  void BuildGeometry(const Affine2& toBody, ShapeGeometry& out) const override;

 private:
  std::vector<Vec2> pointsCopy() const { return points_; }
  // A unit square until the scene gives an outline.
  std::vector<Vec2> points_{{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
};

}  // namespace engine
