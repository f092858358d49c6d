#include "engine/render/shades.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace engine {

namespace {
// A row may differ from its first pixel by this much (the rasteriser's rounding).
constexpr int kRowSlack = 1;
// A run between knots matches every row in it to within this many steps of 255: a
// rasterised gradient itself climbs in uneven steps of about one.
constexpr float kFitSlack = 1.5f;

using Rgba = std::array<float, 4>;

bool Fits(const std::vector<Rgba>& rows, int from, int to) {
  for (int k = from + 1; k < to; ++k) {
    const float t = static_cast<float>(k - from) / static_cast<float>(to - from);
    for (int c = 0; c < 4; ++c)
      if (std::fabs(rows[from][c] + (rows[to][c] - rows[from][c]) * t - rows[k][c]) > kFitSlack)
        return false;
  }
  return true;
}
}  // namespace

std::vector<Shade> RowShades(const uint8_t* rgba, int width, int height, int pitch) {
  if (!rgba || width <= 0 || height <= 0 || pitch < width * 4) return {};
  std::vector<Rgba> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = rgba + static_cast<size_t>(y) * static_cast<size_t>(pitch);
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = row + 4 * x;
      if (p[3] != 255) return {};
      for (int c = 0; c < 3; ++c)
        if (std::abs(p[c] - row[c]) > kRowSlack) return {};
    }
    rows[y] = {static_cast<float>(row[0]), static_cast<float>(row[1]), static_cast<float>(row[2]),
               255.0f};
  }
  // Greedy runs: each as long as a straight line from its first row still fits.
  std::vector<int> knots{0};
  for (int from = 0; from < height - 1;) {
    int to = from + 1;
    while (to + 1 < height && Fits(rows, from, to + 1)) ++to;
    knots.push_back(to);
    if (static_cast<int>(knots.size()) > kMaxShades) return {};
    from = to;
  }
  std::vector<Shade> out;
  out.reserve(knots.size());
  for (int k : knots)
    out.push_back({(static_cast<float>(k) + 0.5f) / static_cast<float>(height),
                   Color{rows[k][0] / 255.0f, rows[k][1] / 255.0f, rows[k][2] / 255.0f, 1.0f}});
  return out;
}

Color ShadeAt(const std::vector<Shade>& shades, float v) {
  if (shades.empty()) return {1, 1, 1, 1};
  if (!(v > shades.front().v)) return shades.front().color;
  for (size_t i = 1; i < shades.size(); ++i) {
    if (v > shades[i].v) continue;
    const float t = (v - shades[i - 1].v) / (shades[i].v - shades[i - 1].v);
    return Color::Lerp(shades[i - 1].color, shades[i].color, t);
  }
  return shades.back().color;
}

}  // namespace engine
