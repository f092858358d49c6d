#pragma once
// What a clip animation drives when it animates "color" or "alpha": a drawer (sprite,
// line, text, UI image) implements this beside being a component, and the animation
// finds the first component of its target object that does.

#include "engine/core/math.hpp"

namespace engine {

class ColorTarget {
 public:
  virtual ~ColorTarget() = default;
  virtual Color GetColor() const = 0;
  virtual void SetColor(const Color& color) = 0;
};

}  // namespace engine
