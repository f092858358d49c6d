/*
 * Turns a mesh into world-space vertices and hands them to the draw context with the mesh's own
 * index list. One pass over the vertices applies transform, tint and texture placement, and
 * gathers the extents from which the texture's pixel size is then chosen.
 */
#include "engine/render/mesh_drawer.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "engine/render/color_util.hpp"
#include "engine/render/render_device.hpp"

namespace engine {

RICO_REGISTER(MeshDrawer)

void MeshDrawer::Describe(TypeBuilder<MeshDrawer>& t) {
  t.Field("mesh", &MeshDrawer::mesh)
      .Field("texture", &MeshDrawer::texture)
      .Field("color", &MeshDrawer::color)
      .Field("material", &MeshDrawer::material);
}

void MeshDrawer::Emit(DrawContext& ctx) {
  size_t n = mesh.vertices.size();
  if (n == 0 || mesh.triangles.size() < 3) return;
  // Reported once per shape of mesh; the valid triangles are still drawn.
  if (reportedSize_ != (uint64_t{n} | (uint64_t{mesh.triangles.size()} << 32))) {
    std::string problem = mesh.Problem();
    // Stored for sound meshes too, so Problem's scan over the indices is repeated only when a
    // count changes. Zero never matches here, as n is at least 1, so the first mesh is checked.
    reportedSize_ = uint64_t{n} | (uint64_t{mesh.triangles.size()} << 32);
    if (!problem.empty()) LogWarning(gameObject().Path() + ": MeshDrawer: " + problem);
  }
  const Mat4& m = transform().LocalToWorld();
  Color tint = Multiply(color, material.color);
  Vec2 off = material.OffsetAt(ctx.time());
  Vec2 sc = material.textureScale;
  // A list whose length differs from the vertex count is ignored whole, which keeps the indexing
  // below in range.
  bool hasUv = mesh.uv.size() == n, hasColors = mesh.colors.size() == n;
  scratch_.resize(n);
  Vec3 lo{1e30f, 1e30f, 0}, hi{-1e30f, -1e30f, 0};
  Vec2 uvLo{1e30f, 1e30f}, uvHi{-1e30f, -1e30f};
  for (size_t i = 0; i < n; ++i) {
    DrawVertex& v = scratch_[i];
    v.position = m.MultiplyPoint(mesh.vertices[i]);
    v.color = hasColors ? Multiply(tint, mesh.colors[i]) : tint;
    Vec2 uv = hasUv ? mesh.uv[i] : Vec2{};
    // Scale and offset apply with v up, then v is flipped: 0.25 at scale 2 and offset 0.25 gives
    // 0.75, stored as 0.25.
    v.uv = {uv.x * sc.x + off.x, 1.0f - (uv.y * sc.y + off.y)};
    lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y), 0};
    hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y), 0};
    uvLo = {std::min(uvLo.x, v.uv.x), std::min(uvLo.y, v.uv.y)};
    uvHi = {std::max(uvHi.x, v.uv.x), std::max(uvHi.y, v.uv.y)};
  }
  Texture* tex = nullptr;
  if (!texture.empty()) {
    // Rasterised so that one repeat of the texture has about the pixels it covers.
    float worldSpan = std::max(hi.x - lo.x, hi.y - lo.y);
    // The floor prevents a division by zero when all vertices share one texture coordinate. A
    // world span of 4 over 2 repeats at 100 pixels per unit asks for 200 pixels.
    float uvSpan = std::max({uvHi.x - uvLo.x, uvHi.y - uvLo.y, 1e-3f});
    float px = worldSpan / uvSpan * ctx.PixelsPerUnit(m.Translation());
    int p = static_cast<int>(std::ceil(std::clamp(px, 1.0f, 4096.0f)));
    tex = ctx.device().ImageTexture(texture, p, p);
    // A named texture that cannot be had draws nothing, while an empty name goes on with a null
    // texture.
    if (!tex) return;
  }
  ctx.AddTriangles(tex, scratch_.data(), static_cast<int>(n), mesh.triangles.data(),
                   static_cast<int>(mesh.triangles.size() / 3 * 3), true);
}

}  // namespace engine
