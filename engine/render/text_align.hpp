#pragma once
// Where text sits in its box (UI text) or around its object's origin (world text).

#include "engine/render/named_enum.hpp"

namespace engine {

enum class TextAlign {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight
};

// 0 left, 1 centre, 2 right; 0 top, 1 middle, 2 bottom.
inline int HorizontalOf(TextAlign a) { return static_cast<int>(a) % 3; }
inline int VerticalOf(TextAlign a) { return static_cast<int>(a) / 3; }

}  // namespace engine

RICO_ENUM_NAMES(engine::TextAlign, "UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft",
                "MiddleCenter", "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight")
