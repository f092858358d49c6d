#pragma once
// EdgeShape: an open chain of segments through `points` (object coordinates, shifted by
// `offset`), solid from both sides, with a rounded skin of `edgeRadius`.

#include <vector>

#include "engine/physics/shape.hpp"

namespace engine {

class EdgeShape : public Shape {
  RICO_COMPONENT(EdgeShape, Shape)
 public:
  const std::vector<Vec2>& points() const { return points_; }
  void SetPoints(std::vector<Vec2> points);
  int pointCount() const { return static_cast<int>(points_.size()); }
  float edgeRadius() const { return edgeRadius_; }
  void SetEdgeRadius(float radius);

  static void Describe(TypeBuilder<EdgeShape>& t) {
    t.Property("points", &EdgeShape::pointsCopy, &EdgeShape::SetPoints)
        .Property("edgeRadius", &EdgeShape::edgeRadius, &EdgeShape::SetEdgeRadius);
  }

 protected:
  void BuildGeometry(const Affine2& toBody, ShapeGeometry& out) const override;

 private:
  std::vector<Vec2> pointsCopy() const { return points_; }
  std::vector<Vec2> points_{{-0.5f, 0}, {0.5f, 0}};
  float edgeRadius_ = 0;
};

}  // namespace engine
