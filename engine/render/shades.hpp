#pragma once
// A picture that is one colour across each of its rows (a sky's top-to-bottom gradient)
// is drawn as bands of vertex colour instead of being sampled from its texture: a
// software GPU, what a browser falls back to on many phones, fills flat colour at about
// a third of the cost of reading a texture, and a sky covers the whole screen.

#include <cstdint>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// The picture's colour at a height v (0 at the top edge, 1 at the bottom), as the
// texture's linear filter shows it: straight runs between knots, the end colours beyond.
struct Shade {
  float v = 0;
  Color color;
};

// At most this many knots; a picture needing more is drawn from its texture.
constexpr int kMaxShades = 16;

// The knots of an RGBA picture (rows top to bottom, `pitch` bytes apart), each row taken
// at its centre and every row matched to within a step and a half of 255. Empty when any pixel is
// see-through, a row is not of one colour, or more than kMaxShades knots are needed.
std::vector<Shade> RowShades(const uint8_t* rgba, int width, int height, int pitch);

// The colour at v; knots in rising v, at least one.
Color ShadeAt(const std::vector<Shade>& shades, float v);

}  // namespace engine
