/*
 * Draws a text as one textured quad. The size of a line on screen picks the raster size, the
 * device supplies the texture for it, and the quad is scaled back to world units, so raster size
 * affects sharpness and hardly the size in the world.
 */
#include "engine/render/world_text.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/draw_context.hpp"
#include "engine/render/render_device.hpp"

namespace engine {

RICO_REGISTER(WorldText)

int QuantizePixelSize(float pixels) {
  if (!(pixels > 8)) return std::max(1, static_cast<int>(std::lround(std::max(pixels, 1.0f))));
  // Six steps per doubling above 8, about 12% apart: 21 gives k = 8 and size 20, 22 gives k = 9
  // and size 23.
  float k = std::round(std::log2(pixels / 8.0f) * 6.0f);
  return std::min(512, static_cast<int>(std::lround(8.0f * std::exp2(k / 6.0f))));
}

void WorldText::Describe(TypeBuilder<WorldText>& t) {
  t.Field("text", &WorldText::text)
      .Field("font", &WorldText::font)
      .Field("bold", &WorldText::bold)
      .Field("characterSize", &WorldText::characterSize)
      .Field("color", &WorldText::color)
      .Field("alignment", &WorldText::alignment);
}

void WorldText::Emit(DrawContext& ctx) {
  if (text.empty() || characterSize <= 0 || color.a <= 0) return;
  const Mat4& m = transform().LocalToWorld();
  // The length of the transformed up vector brings in the scale of the object and its parents.
  float scaleY = m.MultiplyVector({0, 1, 0}).Magnitude();
  float linePx = characterSize * scaleY * ctx.PixelsPerUnit(m.Translation());
  if (linePx < 1) return;
  // The font's pixel size is its em; a line is about 1.16 em in DejaVu Sans.
  int px = QuantizePixelSize(linePx / 1.164f);
  TextTexture* tex = ctx.device().Text({text, FontOrDefault(font, bold), px, 0, HorizontalOf(alignment)});
  if (!tex || tex->lineHeight <= 0) return;
  float k = characterSize / static_cast<float>(tex->lineHeight);
  float w = tex->width * k, h = tex->height * k;
  int ha = HorizontalOf(alignment), va = VerticalOf(alignment);
  float x0 = ha == 0 ? 0 : ha == 1 ? -w * 0.5f : -w;
  // World y points up, so upper text hangs below the origin and starts at -h.
  float y0 = va == 0 ? -h : va == 1 ? -h * 0.5f : 0;
  DrawVertex v[4];
  // The bottom corners take v = 1, because texture rows run downwards.
  v[0] = {m.MultiplyPoint({x0, y0, 0}), color, {0, 1}};
  v[1] = {m.MultiplyPoint({x0 + w, y0, 0}), color, {1, 1}};
  v[2] = {m.MultiplyPoint({x0 + w, y0 + h, 0}), color, {1, 0}};
  v[3] = {m.MultiplyPoint({x0, y0 + h, 0}), color, {0, 0}};
  ctx.AddQuad(tex, v, false);
}

}  // namespace engine
