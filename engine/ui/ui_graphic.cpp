/*
 * Turns images and texts into textured quads in the object's own space, which the world matrix
 * carries to screen pixels. Both scale their raster size by that matrix, so a texture is made for
 * the size it is seen at. An image draws one quad, or up to nine when it has a border. A text is
 * measured by Fit first when bestFit is on, then drawn as one block aligned in the rectangle.
 */
#include "engine/ui/ui_image.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/color_util.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/render/render_device.hpp"
#include "engine/render/world_text.hpp"
#include "engine/ui/ui_text.hpp"

namespace engine {

RICO_REGISTER(UiImage)
RICO_REGISTER(UiText)

namespace {
// The picture's part u0..u1 across and v0..v1 down (v down) over x0..x1 and y0..y1.
void Quad(DrawContext& ctx, Texture* tex, const Mat4& m, float x0, float y0, float x1, float y1, Color c,
          float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
  DrawVertex v[4];
  // Corners run from the lower left round by the lower right. y grows upwards but v grows
  // downwards, so the bottom edge takes v1 and the top edge v0.
  v[0] = {m.MultiplyPoint({x0, y0, 0}), c, {u0, v1}};
  v[1] = {m.MultiplyPoint({x1, y0, 0}), c, {u1, v1}};
  v[2] = {m.MultiplyPoint({x1, y1, 0}), c, {u1, v0}};
  v[3] = {m.MultiplyPoint({x0, y1, 0}), c, {u0, v0}};
  ctx.AddQuad(tex, v, false);
}

// Nine quads over x0..x1 and y0..y1: corners bx by by wide and high, texture corners
// tu by tv of the picture.
void Sliced(DrawContext& ctx, Texture* tex, const Mat4& m, float x0, float y0, float x1, float y1, float bx,
            float by, float tu, float tv, Color c) {
  // Bands i and i + 1 of each array bound one column or row. A band of no width, such as the
  // middle when the corners meet, is skipped by the loop.
  const float xs[4] = {x0, x0 + bx, x1 - bx, x1}, us[4] = {0, tu, 1 - tu, 1};
  const float ys[4] = {y0, y0 + by, y1 - by, y1}, vs[4] = {1, 1 - tv, tv, 0};  // v down
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      if (xs[i] != xs[i + 1] && ys[j] != ys[j + 1])
        Quad(ctx, tex, m, xs[i], ys[j], xs[i + 1], ys[j + 1], c, us[i], vs[j + 1], us[i + 1], vs[j]);
}

// Screen pixels per unit of the object's own x and y axes.
Vec2 AxisScale(const Mat4& m) { return {m.MultiplyVector({1, 0, 0}).Magnitude(), m.MultiplyVector({0, 1, 0}).Magnitude()}; }
}  // namespace

void UiImage::DrawUi(DrawContext& ctx, const UiRect::Area& a, const Mat4& m) {
  Color c = Multiply(color, stateTint);
  // Only a zero extent is refused; a negative one goes on and draws mirrored, which is why sizes
  // below go through fabs.
  if (c.a <= 0 || a.width == 0 || a.height == 0) return;
  const std::string& pic = stateSprite.empty() ? sprite : stateSprite;
  Texture* tex = nullptr;
  float x0 = a.x, y0 = a.y, x1 = a.x + a.width, y1 = a.y + a.height;
  if (!pic.empty()) {
    Vec2 s = AxisScale(m);
    float w = a.width, h = a.height;
    if (preserveAspect) {
      Vec2 nat = ImageNaturalSize(pic);
      if (nat.x > 0 && nat.y > 0) {
        // The smaller ratio wins so that both sides fit: a 50 by 50 picture in a 200 by 100
        // rectangle gets k = min(4, 2) = 2 and is drawn 100 by 100 about the centre.
        float k = std::min(std::fabs(a.width) / nat.x, std::fabs(a.height) / nat.y);
        w = nat.x * k;
        h = nat.y * k;
        Vec2 mid = a.center();
        x0 = mid.x - w * 0.5f;
        x1 = mid.x + w * 0.5f;
        y0 = mid.y - h * 0.5f;
        y1 = mid.y + h * 0.5f;
      }
    }
    const Vec2 nat = border > 0 && !preserveAspect ? ImageNaturalSize(pic) : Vec2{};
    if (nat.x > 0 && nat.y > 0) {
      // Rasterised at its own shape, at the screen's pixels for its own size, so that
      // the corners are as sharp as the rest of the screen.
      tex = ctx.device().ImageTexture(pic, static_cast<int>(std::ceil(nat.x * s.x)),
                                      static_cast<int>(std::ceil(nat.y * s.y)));
      if (!tex) return;
      // Capped at half the picture, where opposite corners meet; beyond that they would overlap.
      const float tu = std::min(border / nat.x, 0.5f), tv = std::min(border / nat.y, 0.5f);
      float bx = tu * nat.x, by = tv * nat.y;
      // Too small for the frame: a thinner one all round, its corners keeping their shape.
      const float k = std::min({1.0f, std::fabs(w) * 0.5f / bx, std::fabs(h) * 0.5f / by});
      // One factor for both axes keeps the corners' shape: with 10 by 10 corners in a rectangle 12
      // wide and 100 high, k = 6 / 10 and they become 6 by 6.
      bx *= k, by *= k;
      // The sign follows the rectangle's direction, so the corners of a mirrored one still lie
      // inside it.
      Sliced(ctx, tex, m, x0, y0, x1, y1, std::copysign(bx, x1 - x0), std::copysign(by, y1 - y0), tu, tv, c);
      return;
    }
    tex = ctx.device().ImageTexture(pic, static_cast<int>(std::ceil(std::fabs(w) * s.x)),
                                    static_cast<int>(std::ceil(std::fabs(h) * s.y)));
    // Drawing on with a null texture would show a plain filled rectangle, as for an image without
    // a sprite.
    if (!tex) return;
  }
  Quad(ctx, tex, m, x0, y0, x1, y1, c);
}

UiText::Fitted UiText::Fit(RenderDevice& device, Vec2 box, float pixelScale) const {
  Fitted out;
  if (text.empty() || fontSize <= 0 || pixelScale <= 0) return out;
  const std::string face = FontOrDefault(font, bold);
  // Measuring may take many rounds, so the last result is kept and reused while these inputs stay
  // the same.
  if (memo_.device == device.id() && memo_.text == text && memo_.font == face && memo_.fontSize == fontSize &&
      memo_.minFontSize == minFontSize && memo_.scale == pixelScale && memo_.box == box && memo_.wrap == wrap &&
      memo_.bestFit == bestFit)
    return memo_.result;
  // Never above fontSize, so a large minFontSize cannot make the text grow.
  const float smallest = std::min(fontSize, std::max(1.0f, minFontSize));
  float size = fontSize;
  for (;;) {
    const int px = QuantizePixelSize(size * pixelScale);
    // Taken from the quantized size, not from pixelScale, so that the raster block scales back to
    // exactly the size asked for.
    const float unitsPerPx = size / static_cast<float>(px);
    const int wrapPx = wrap && box.x > 0 ? static_cast<int>(std::floor(box.x / unitsPerPx)) : 0;
    int w = 0, h = 0;
    device.MeasureBlock({text, face, px, wrapPx, HorizontalOf(alignment)}, w, h);
    out.fontSize = size;
    out.pixelSize = px;
    out.size = {w * unitsPerPx, h * unitsPerPx};
    // Half a raster pixel of slack: the block's edges are whole pixels.
    const float slack = unitsPerPx * 0.5f;
    out.fits = out.size.x <= std::fabs(box.x) + slack && out.size.y <= std::fabs(box.y) + slack;
    if (out.fits || !bestFit || size <= smallest) break;
    // Shrinks by 6% a round, 40 to 37.6 to about 35.3, and the clamp makes the last try exactly
    // the smallest size. If that does not fit either, it is returned with fits false.
    size = std::max(smallest, size * 0.94f);
  }
  memo_ = {device.id(), text, face, fontSize, minFontSize, pixelScale, box, wrap, bestFit, out};
  return out;
}

void UiText::DrawUi(DrawContext& ctx, const UiRect::Area& a, const Mat4& m) {
  Color c = Multiply(color, stateTint);
  if (text.empty() || c.a <= 0 || fontSize <= 0) return;
  float scale = AxisScale(m).y;
  if (scale <= 0) return;
  float size = fontSize;
  if (bestFit) size = Fit(ctx.device(), {a.width, a.height}, scale).fontSize;
  if (size <= 0) return;
  // The same steps as in Fit, so the text drawn wraps as it was measured.
  int px = QuantizePixelSize(size * scale);
  float unitsPerPx = size / static_cast<float>(px);  // own units per raster pixel
  int wrapPx = wrap && a.width > 0 ? static_cast<int>(std::floor(a.width / unitsPerPx)) : 0;
  int ha = HorizontalOf(alignment), va = VerticalOf(alignment);
  TextTexture* tex = ctx.device().Text({text, FontOrDefault(font, bold), px, wrapPx, ha});
  if (!tex) return;
  float w = tex->width * unitsPerPx, h = tex->height * unitsPerPx;
  float x0 = ha == 0 ? a.x : ha == 1 ? a.x + (a.width - w) * 0.5f : a.x + a.width - w;
  // Vertical alignment counts from the top while y grows upwards: a block 20 high in a rectangle
  // from -25 to 25 starts at y = 5 when top aligned. A block larger than the rectangle spills over
  // the edges it is not aligned to.
  float y0 = va == 0 ? a.y + a.height - h : va == 1 ? a.y + (a.height - h) * 0.5f : a.y;
  Quad(ctx, tex, m, x0, y0, x0 + w, y0 + h, c);
}

}  // namespace engine
