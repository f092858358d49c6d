/*
 * Turns a sprite into one tinted quad. Emit takes the quad's size from DrawnSize, moves its
 * corners into the world, asks for a raster that suits their size on screen, and hands the quad
 * with its texture coordinates to the DrawContext. An unchanged sprite gets its texture from memo_
 * without a lookup by name.
 */
#include "engine/render/sprite_drawer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/color_util.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/render/render_device.hpp"

namespace engine {

RICO_REGISTER(SpriteDrawer)

void SpriteDrawer::Describe(TypeBuilder<SpriteDrawer>& t) {
  t.Field("sprite", &SpriteDrawer::sprite)
      .Field("color", &SpriteDrawer::color)
      .Field("size", &SpriteDrawer::size)
      .Field("pivot", &SpriteDrawer::pivot)
      .Field("pixelsPerUnit", &SpriteDrawer::pixelsPerUnit)
      .Field("flipX", &SpriteDrawer::flipX)
      .Field("flipY", &SpriteDrawer::flipY)
      .Field("material", &SpriteDrawer::material);
}

Vec2 SpriteDrawer::DrawnSize() const {
  // A size with only one side set is returned as it is, and Emit then draws nothing.
  if (size.x != 0 || size.y != 0 || sprite.empty()) return size;
  Vec2 px = ImageNaturalSize(sprite);
  float ppu = pixelsPerUnit > 0 ? pixelsPerUnit : 100;
  // A picture of 200 x 100 pixels at 50 pixels per unit measures 4 x 2 units.
  return px / ppu;
}

void SpriteDrawer::Emit(DrawContext& ctx) {
  Vec2 sz = DrawnSize();
  if (sz.x == 0 || sz.y == 0 || color.a <= 0) return;
  const Mat4& m = transform().LocalToWorld();
  float x0 = -pivot.x * sz.x, x1 = x0 + sz.x;
  float y0 = -pivot.y * sz.y, y1 = y0 + sz.y;
  DrawVertex v[4];
  v[0].position = m.MultiplyPoint({x0, y0, 0});
  v[1].position = m.MultiplyPoint({x1, y0, 0});
  v[2].position = m.MultiplyPoint({x1, y1, 0});
  v[3].position = m.MultiplyPoint({x0, y1, 0});

  Texture* tex = nullptr;
  if (!sprite.empty()) {
    float ppu = ctx.PixelsPerUnit(m.Translation());
    // Measured between transformed corners, so the transform's scale is already in it.
    float pw = (v[1].position - v[0].position).Magnitude() * ppu;
    float ph = (v[3].position - v[0].position).Magnitude() * ppu;
    // A repeating texture is drawn as tiles, so it is rasterised at one tile's size.
    if (material.Repeats()) {
      float sx = std::fabs(material.textureScale.x), sy = std::fabs(material.textureScale.y);
      // 400 pixels at a texture scale of 4 need a raster only 100 wide. The threshold avoids
      // dividing by a scale near zero.
      if (sx > 1e-3f) pw /= sx;
      if (sy > 1e-3f) ph /= sy;
    }
    // The clamp keeps the cast within int's range, and a NaN or infinite length becomes 0.
    auto pixels = [](float p) { return std::isfinite(p) ? static_cast<int>(std::ceil(std::clamp(p, 0.0f, 1e6f))) : 0; };
    int ipw = pixels(pw), iph = pixels(ph);
    tex = memo_.Get(ctx.device(), sprite, ipw, iph);
    if (!tex) return;
  }
  // Texture space has v down; the material's scale and offset work with v up.
  float u0 = flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
  float b0 = flipY ? 1.0f : 0.0f, b1 = 1.0f - b0;  // v up at the bottom and top edges
  Vec2 off = material.OffsetAt(ctx.time());
  Vec2 sc = material.textureScale;
  // With scale 1 and offset 0 the bottom edge, vUp 0, gets v 1, the picture's last row.
  auto uv = [&](float u, float vUp) { return Vec2{u * sc.x + off.x, 1.0f - (vUp * sc.y + off.y)}; };
  v[0].uv = uv(u0, b0);
  v[1].uv = uv(u1, b0);
  v[2].uv = uv(u1, b1);
  v[3].uv = uv(u0, b1);
  Color c = Multiply(color, material.color);
  for (auto& x : v) x.color = c;
  ctx.AddQuad(tex, v, material.Repeats());
}

}  // namespace engine
