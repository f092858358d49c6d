#pragma once
// Colour arithmetic the drawers share.

#include "engine/core/math.hpp"

namespace engine {

inline Color Multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace engine
