#pragma once
// BoxShape: a rectangle of `size` centred on `offset`, with an optional rounded skin
// (`edgeRadius`) that grows it outwards on every side.

#include "engine/physics/shape.hpp"

namespace engine {

class BoxShape : public Shape {
  RICO_COMPONENT(BoxShape, Shape)
 public:
  Vec2 size() const { return size_; }
  void SetSize(Vec2 size);
  float edgeRadius() const { return edgeRadius_; }
  void SetEdgeRadius(float radius);

  static void Describe(TypeBuilder<BoxShape>& t) {
    t.Property("size", &BoxShape::size, &BoxShape::SetSize)
        .Property("edgeRadius", &BoxShape::edgeRadius, &BoxShape::SetEdgeRadius);
  }

 protected:
  void BuildGeometry(const Affine2& toBody, ShapeGeometry& out) const override;

 private:
  Vec2 size_{1, 1};
  float edgeRadius_ = 0;
};

}  // namespace engine
