/*
 * Turns a list of points into a ribbon widened in the xy plane, each point keeping its own z. Emit
 * brings the points into world space, measures the length run up to each, sets two corners per
 * point on either side of the line and hands the strip to the DrawContext as indexed triangles.
 * Its scratch vectors are refilled on each call.
 */
#include "engine/render/line_drawer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/render/color_util.hpp"
#include "engine/render/draw_context.hpp"
#include "engine/render/render_device.hpp"

namespace engine {

RICO_REGISTER(LineDrawer)

namespace {
// Sharp corners would make the mitre run off to infinity; past this it is cut.
constexpr float kMiterLimit = 4.0f;

// A quarter turn counter-clockwise: (1, 0) becomes (0, 1), left of the direction of travel.
Vec2 Perp(Vec2 v) { return {-v.y, v.x}; }
}  // namespace

void LineDrawer::Describe(TypeBuilder<LineDrawer>& t) {
  t.Field("positions", &LineDrawer::positions)
      .Field("useWorldSpace", &LineDrawer::useWorldSpace)
      .Field("loop", &LineDrawer::loop)
      .Field("startWidth", &LineDrawer::startWidth)
      .Field("endWidth", &LineDrawer::endWidth)
      .Field("startColor", &LineDrawer::startColor)
      .Field("endColor", &LineDrawer::endColor)
      .Field("textureMode", &LineDrawer::textureMode)
      .Field("texture", &LineDrawer::texture)
      .Field("material", &LineDrawer::material);
}

void LineDrawer::SetPositionCount(int n) { positions.resize(static_cast<size_t>(std::max(0, n))); }

void LineDrawer::SetPosition(int index, Vec3 p) {
  if (index < 0 || index >= positionCount()) {
    LogWarning(gameObject().Path() + ": LineDrawer.SetPosition(" + std::to_string(index) + ") outside its " +
               std::to_string(positionCount()) + " points; ignored");
    return;
  }
  positions[index] = p;
}

Vec3 LineDrawer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) return {};
  return positions[index];
}

void LineDrawer::Emit(DrawContext& ctx) {
  size_t n = positions.size();
  // One zero width still draws, as a ribbon tapering to a point.
  if (n < 2 || (startWidth <= 0 && endWidth <= 0)) return;
  world_.resize(n);
  if (useWorldSpace) {
    std::copy(positions.begin(), positions.end(), world_.begin());
  } else {
    const Mat4& m = transform().LocalToWorld();
    for (size_t i = 0; i < n; ++i) world_[i] = m.MultiplyPoint(positions[i]);
  }
  size_t segs = loop ? n : n - 1;
  size_t count = segs + 1;  // a loop repeats its first point at the end
  along_.assign(count, 0);
  for (size_t i = 1; i < count; ++i)
    along_[i] = along_[i - 1] + (world_[i % n] - world_[i - 1]).xy().Magnitude();
  float total = along_.back();

  Texture* tex = nullptr;
  if (!texture.empty()) {
    float w = std::max(startWidth, endWidth) * ctx.PixelsPerUnit(world_[0]);
    tex = ctx.device().ImageTexture(texture, 0, static_cast<int>(std::ceil(w)));
    // AddTriangles takes null as untextured, so going on would draw a plain ribbon in place of the
    // picture.
    if (!tex) return;
  }
  Vec2 off = material.OffsetAt(ctx.time());
  Vec2 sc = material.textureScale;
  bool tile = textureMode == LineTextureMode::Tile;

  std::vector<DrawVertex>& verts = verts_;
  std::vector<int>& idx = idx_;
  verts.resize(count * 2);
  idx.clear();
  Vec2 lastNormal{0, 1};
  for (size_t i = 0; i < count; ++i) {
    Vec3 p = world_[i % n];
    bool hasPrev = i > 0 || loop;
    bool hasNext = i + 1 < count || loop;
    Vec2 d0 = hasPrev ? (p - world_[(i + n - 1) % n]).xy().Normalized() : Vec2{};
    Vec2 d1 = hasNext ? (world_[(i + 1) % n] - p).xy().Normalized() : Vec2{};
    Vec2 normal;
    float scale = 1;
    // A zero direction marks an open end or a neighbour at the same xy: the other side's direction
    // serves, and with neither the last normal carries on.
    if (d0 == Vec2{} && d1 == Vec2{}) {
      normal = lastNormal;
    } else if (d0 == Vec2{} || d1 == Vec2{}) {
      normal = Perp(d0 == Vec2{} ? d1 : d0);
    } else {
      Vec2 tangent = (d0 + d1).Normalized();
      if (tangent == Vec2{}) tangent = d1;  // a full turn back: square end
      normal = Perp(tangent);
      float cosHalf = Vec2::Dot(normal, Perp(d0));
      // Dividing by the cosine of half the turn keeps the band's width through a corner: a
      // right-angle turn has cosine 0.71 and scale 1.41.
      scale = cosHalf > 1.0f / kMiterLimit ? 1.0f / cosHalf : kMiterLimit;
    }
    lastNormal = normal;
    // With all points at one xy the total is 0, so the blend goes by index.
    float t = total > 0 ? along_[i] / total : static_cast<float>(i) / static_cast<float>(count - 1);
    float half = Lerp(startWidth, endWidth, t) * 0.5f * scale;
    Color c = Multiply(Color::Lerp(startColor, endColor, t), material.color);
    float u = (tile ? along_[i] : t) * sc.x + off.x;
    Vec3 o{normal.x * half, normal.y * half, 0};
    verts[2 * i] = {p + o, c, {u, 0 + off.y}};
    verts[2 * i + 1] = {p - o, c, {u, sc.y + off.y}};
  }
  for (size_t i = 0; i + 1 < count; ++i) {
    int a = static_cast<int>(2 * i);
    // Both triangles share the diagonal a to a + 3, and the next segment reuses a + 2 and a + 3,
    // so no gap opens.
    idx.insert(idx.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
  }
  ctx.AddTriangles(tex, verts.data(), static_cast<int>(verts.size()), idx.data(), static_cast<int>(idx.size()),
                   tile || material.Repeats());
}

}  // namespace engine
