#pragma once
// CircleShape: a disc of `radius` centred on `offset`. A scaled object scales the
// radius by the larger of its two planar scales.

#include "engine/physics/shape.hpp"

namespace engine {

class CircleShape : public Shape {
  RICO_COMPONENT(CircleShape, Shape)
 public:
  float radius() const { return radius_; }
  void SetRadius(float radius);

  static void Describe(TypeBuilder<CircleShape>& t) {
    t.Property("radius", &CircleShape::radius, &CircleShape::SetRadius);
  }

 protected:
  void BuildGeometry(const Affine2& toBody, ShapeGeometry& out) const override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine
