#include "engine/render/draw_context.hpp"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "engine/core/log.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/color_util.hpp"
#include "engine/render/render_device.hpp"

namespace engine {

namespace {
// Large batches are split so that one frame's buffers stay small.
constexpr size_t kMaxBatchVertices = 1 << 16;
// Texture coordinates this close to a whole number count as on the seam.
constexpr float kSeamEps = 1e-4f;
// A triangle spanning more texture repeats than this is drawn without wrapping.
constexpr int kMaxTiles = 4096;

// A corner as the rectangle test sees it.
struct GpuVertexView {
  float x, y, u, v;
  uint32_t rgba;
};

// Least and greatest x, then y, of four corners.
std::array<float, 4> Bounds(const std::array<GpuVertexView, 4>& c) {
  std::array<float, 4> b{c[0].x, c[0].x, c[0].y, c[0].y};
  for (const GpuVertexView& v : c) {
    b[0] = std::min(b[0], v.x), b[1] = std::max(b[1], v.x);
    b[2] = std::min(b[2], v.y), b[3] = std::max(b[3], v.y);
  }
  return b;
}

// Whether four corners make a rectangle upright on the screen, all of one colour: what
// the software renderer fills as one rectangle instead of two triangles.
bool Upright(const std::array<GpuVertexView, 4>& c) {
  const auto [x0, x1, y0, y1] = Bounds(c);
  if (!(x0 < x1 && y0 < y1)) return false;
  for (const GpuVertexView& v : c)
    if ((v.x != x0 && v.x != x1) || (v.y != y0 && v.y != y1) || v.rgba != c[0].rgba) return false;
  return true;
}

// Whether the texture runs along the rectangle's sides (u across, v down, either way
// round): a rectangle copy cannot show it turned a quarter.
bool TextureAlongSides(const std::array<GpuVertexView, 4>& c) {
  for (int i = 0; i < 4; ++i)
    for (int j = i + 1; j < 4; ++j)
      if ((c[i].x == c[j].x && c[i].u != c[j].u) || (c[i].y == c[j].y && c[i].v != c[j].v)) return false;
  return true;
}

// Whether a repeating texture wraps at these coordinates (outside 0..1 past the seam).
bool Wraps(const Vec2& uv) {
  return uv.x < -kSeamEps || uv.x > 1 + kSeamEps || uv.y < -kSeamEps || uv.y > 1 + kSeamEps;
}

Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

DrawVertex Mix(const DrawVertex& a, const DrawVertex& b, float t) {
  return {Vec3::Lerp(a.position, b.position, t), Color::Lerp(a.color, b.color, t), Vec2::Lerp(a.uv, b.uv, t)};
}

// Keeps the part of a convex polygon where coordinate `axis` of uv is >= lo (sign +1)
// or <= lo (sign -1).
void ClipPolygon(std::vector<DrawVertex>& poly, std::vector<DrawVertex>& out, int axis, float lo, float sign) {
  out.clear();
  size_t n = poly.size();
  for (size_t i = 0; i < n; ++i) {
    const DrawVertex& p = poly[i];
    const DrawVertex& q = poly[(i + 1) % n];
    float dp = sign * ((axis == 0 ? p.uv.x : p.uv.y) - lo);
    float dq = sign * ((axis == 0 ? q.uv.x : q.uv.y) - lo);
    if (dp >= 0) out.push_back(p);
    if ((dp >= 0) != (dq >= 0)) out.push_back(Mix(p, q, dp / (dp - dq)));
  }
  poly.swap(out);
}
}  // namespace

DrawContext::DrawContext(RenderDevice& device) : device_(device) {}
DrawContext::~DrawContext() = default;

void DrawContext::Begin(const Camera* cam, int width, int height, double time) {
  camera_ = cam;
  width_ = width;
  height_ = height;
  time_ = time;
  batchTextured_ = false;
  batchSdl_ = nullptr;
  verts_.clear();
  indices_.clear();
  if (clip_) {
    clip_.reset();
    SDL_RenderSetClipRect(device_.renderer(), nullptr);
  }
  SDL_RendererInfo info;
  wholePixels_ = SDL_GetRendererInfo(device_.renderer(), &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  if (!cam) return;
  view_ = Mat4::TRS(cam->transform().position(), cam->transform().rotation(), {1, 1, 1}).Inverse();
  ortho_ = cam->orthographic;
  near_ = cam->nearClipPlane;
  far_ = cam->farClipPlane;
  float h = static_cast<float>(height);
  if (ortho_) {
    sx_ = sy_ = cam->orthographicSize > 0 ? h / (2 * cam->orthographicSize) : 0;
  } else {
    float t = std::tan(std::clamp(cam->fieldOfView, 0.01f, 179.0f) * 0.5f * kDeg2Rad);
    sx_ = sy_ = h / (2 * t);
  }
}

float DrawContext::PixelsPerUnit(Vec3 world) const {
  if (!camera_) return 1;
  if (ortho_) return sy_;
  float z = view_.MultiplyPoint(world).z;
  return z > 1e-4f ? sy_ / z : 0;
}

bool DrawContext::Project(const DrawVertex& in, GpuVertex& out, float& depth) const {
  float x, y;
  bool ok = true;
  if (!camera_) {
    x = in.position.x;
    y = in.position.y;
    depth = 0;
  } else {
    Vec3 c = view_.MultiplyPoint(in.position);
    depth = c.z;
    if (ortho_) {
      x = c.x * sx_;
      y = c.y * sy_;
    } else {
      ok = c.z > std::max(near_, 1e-4f);
      float inv = ok ? 1.0f / c.z : 0.0f;
      x = c.x * inv * sx_;
      y = c.y * inv * sy_;
    }
    x += width_ * 0.5f;
    y += height_ * 0.5f;
  }
  out.x = x;
  out.y = static_cast<float>(height_) - y;  // SDL counts rows from the top
  out.r = Byte(in.color.r);
  out.g = Byte(in.color.g);
  out.b = Byte(in.color.b);
  out.a = Byte(in.color.a);
  out.u = uvMap_[0] + in.uv.x * uvMap_[2];
  out.v = uvMap_[1] + in.uv.y * uvMap_[3];
  return ok;
}

void DrawContext::Use(Texture* tex, bool solid) {
  // Untextured triangles drawn by a GPU take the white corner of a page, so that they
  // join the pictures around them in one batch; the software renderer fills them as it
  // always has (its fills are exact, and batches cost it nothing). Solid ones are meant
  // to skip the texture read (large fills) and stay untextured everywhere.
  bool flat = false;
  if (!tex && !wholePixels_ && !solid) {
    Texture* white = device_.White();
    if (white && white->sdl) tex = white, flat = true;
  }
  SDL_Texture* sdl = tex ? tex->sdl : nullptr;
  if ((tex != nullptr) != batchTextured_ || sdl != batchSdl_ || verts_.size() > kMaxBatchVertices) {
    Flush();
    batchTextured_ = tex != nullptr;
    batchSdl_ = sdl;
  }
  if (!tex)
    uvMap_ = {0, 0, 1, 1};
  else if (flat)
    uvMap_ = {tex->u0 + tex->us * 0.5f, tex->v0 + tex->vs * 0.5f, 0, 0};
  else
    uvMap_ = {tex->u0, tex->v0, tex->us, tex->vs};
}

void DrawContext::SetClip(const std::optional<std::array<float, 4>>& rect) {
  if (rect == clip_) return;
  Flush();  // what came before is drawn under the old clip
  clip_ = rect;
  if (!rect) {
    SDL_RenderSetClipRect(device_.renderer(), nullptr);
    return;
  }
  const auto& r = *rect;
  // Whole pixels, rows counted from the top; an empty rectangle clips everything.
  const int x0 = static_cast<int>(std::floor(r[0])), x1 = static_cast<int>(std::ceil(r[0] + r[2]));
  const int top = static_cast<int>(std::floor(static_cast<float>(height_) - (r[1] + r[3])));
  const int bottom = static_cast<int>(std::ceil(static_cast<float>(height_) - r[1]));
  SDL_Rect sr{x0, top, std::max(0, x1 - x0), std::max(0, bottom - top)};
  if (sr.w == 0 || sr.h == 0) sr = {-1, -1, 1, 1};  // SDL takes an empty rectangle as none
  SDL_RenderSetClipRect(device_.renderer(), &sr);
}

void DrawContext::Flush() {
  static_assert(sizeof(GpuVertex) == sizeof(SDL_Vertex) && offsetof(GpuVertex, r) == offsetof(SDL_Vertex, color) &&
                    offsetof(GpuVertex, u) == offsetof(SDL_Vertex, tex_coord),
                "the batch is handed to SDL as SDL_Vertex");
  // Untextured batches take their colour from the vertices alone.
  if (!indices_.empty() && (!batchTextured_ || batchSdl_)) {
    if (wholePixels_) SnapToWholePixels();
    ++drawCalls_;
    if (SDL_RenderGeometry(device_.renderer(), batchSdl_,
                           reinterpret_cast<const SDL_Vertex*>(verts_.data()), static_cast<int>(verts_.size()),
                           indices_.data(), static_cast<int>(indices_.size())) != 0 &&
        !geometryFailed_) {
      geometryFailed_ = true;
      LogError(std::string("could not draw triangles (the picture is incomplete): ") + SDL_GetError());
    }
  }
  verts_.clear();
  indices_.clear();
}

// The software renderer drops the fraction of every corner (toward zero) before it fills a
// triangle, but two triangles that make an upright rectangle it fills as one rectangle,
// dropping the fractions of its corner and of its size apart: its far edge can stop a
// pixel short of where the next rectangle, sharing that edge, begins, and a background
// column shows between them. With every corner on a whole pixel both ways agree and
// what shares an edge meets. Triangles keep the way they were drawn: a pair that lands
// upright only on whole pixels, or whose texture is turned in it, gets corners of its own
// so that the renderer does not take it for a rectangle; a rectangle thinner than a pixel
// keeps the one pixel the rectangle fill gives it, so hairlines stay.
void DrawContext::SnapToWholePixels() {
  auto view = [&](int k, bool whole) {
    const GpuVertex& g = verts_[k];
    GpuVertexView v{g.x, g.y, g.u, g.v, static_cast<uint32_t>(g.r | g.g << 8 | g.b << 16 | uint32_t{g.a} << 24)};
    if (whole) v.x = std::trunc(v.x), v.y = std::trunc(v.y);
    return v;
  };
  auto ownCorners = [&](int t) {
    for (int j = 0; j < 3; ++j) {
      const GpuVertex copy = verts_[indices_[3 * t + j]];
      indices_[3 * t + j] = static_cast<int>(verts_.size());
      verts_.push_back(copy);
    }
  };
  const int n = static_cast<int>(indices_.size()) / 3;
  int prev = -1;  // a triangle waiting for its other half, as the renderer pairs them
  for (int t = 0; t < n; ++t) {
    if (prev < 0) {
      prev = t;
      continue;
    }
    const int first = prev;
    prev = t;  // unless the two are filled as one rectangle
    int corner[4] = {indices_[3 * first], indices_[3 * first + 1], indices_[3 * first + 2], -1}, shared = 0;
    for (int j = 0; j < 3; ++j) {
      const int k = indices_[3 * t + j];
      if (k == corner[0] || k == corner[1] || k == corner[2])
        ++shared;
      else
        corner[3] = k;
    }
    if (shared != 2 || corner[3] < 0) continue;
    std::array<GpuVertexView, 4> was, whole;
    for (int j = 0; j < 4; ++j) was[j] = view(corner[j], false), whole[j] = view(corner[j], true);
    if (!Upright(was) || (batchTextured_ && !TextureAlongSides(was))) {
      if (Upright(whole)) ownCorners(t);
      continue;
    }
    prev = -1;
    const auto [x0, x1, y0, y1] = Bounds(was);
    const bool flatX = std::trunc(x0) == std::trunc(x1), flatY = std::trunc(y0) == std::trunc(y1);
    if (!flatX && !flatY) continue;
    // Corners of its own, a pixel apart, so that neighbours sharing them keep theirs.
    int remap[4];
    for (int j = 0; j < 4; ++j) {
      GpuVertex v = verts_[corner[j]];
      v.x = std::trunc(v.x) + (flatX && v.x == x1 ? 1.0f : 0.0f);
      v.y = std::trunc(v.y) + (flatY && v.y == y1 ? 1.0f : 0.0f);
      remap[j] = static_cast<int>(verts_.size());
      verts_.push_back(v);
    }
    for (int tri : {first, t})
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 4; ++k)
          if (indices_[3 * tri + j] == corner[k]) {
            indices_[3 * tri + j] = remap[k];
            break;
          }
  }
  for (GpuVertex& v : verts_) {
    v.x = std::trunc(v.x);
    v.y = std::trunc(v.y);
  }
}

void DrawContext::EmitTriangle(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c) {
  GpuVertex g[3];
  float d[3];
  bool ok = Project(a, g[0], d[0]) & Project(b, g[1], d[1]) & Project(c, g[2], d[2]);
  if (camera_) {
    if (!ok) return;
    if (d[0] < near_ && d[1] < near_ && d[2] < near_) return;
    if (d[0] > far_ && d[1] > far_ && d[2] > far_) return;
  }
  int base = static_cast<int>(verts_.size());
  verts_.insert(verts_.end(), g, g + 3);
  indices_.push_back(base);
  indices_.push_back(base + 1);
  indices_.push_back(base + 2);
}

void DrawContext::EmitTiled(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c) {
  float minU = std::min({a.uv.x, b.uv.x, c.uv.x}), maxU = std::max({a.uv.x, b.uv.x, c.uv.x});
  float minV = std::min({a.uv.y, b.uv.y, c.uv.y}), maxV = std::max({a.uv.y, b.uv.y, c.uv.y});
  if (!std::isfinite(minU + maxU + minV + maxV)) return;
  int u0 = static_cast<int>(std::floor(minU + kSeamEps)), u1 = static_cast<int>(std::ceil(maxU - kSeamEps));
  int v0 = static_cast<int>(std::floor(minV + kSeamEps)), v1 = static_cast<int>(std::ceil(maxV - kSeamEps));
  u1 = std::max(u1, u0 + 1);
  v1 = std::max(v1, v0 + 1);
  // Inside its cell by construction; rounding can leave a hair outside 0..1, which the
  // device refuses.
  auto shifted = [](DrawVertex v, int cu, int cv) {
    v.uv.x = Clamp01(v.uv.x - static_cast<float>(cu));
    v.uv.y = Clamp01(v.uv.y - static_cast<float>(cv));
    return v;
  };
  if (static_cast<long long>(u1 - u0) * (v1 - v0) > kMaxTiles) {
    EmitTriangle(a, b, c);
    return;
  }
  if (u1 - u0 == 1 && v1 - v0 == 1) {
    EmitTriangle(shifted(a, u0, v0), shifted(b, u0, v0), shifted(c, u0, v0));
    return;
  }
  std::vector<DrawVertex>& poly = poly_;
  std::vector<DrawVertex>& tmp = tmp_;
  for (int cu = u0; cu < u1; ++cu) {
    for (int cv = v0; cv < v1; ++cv) {
      poly = {a, b, c};
      ClipPolygon(poly, tmp, 0, static_cast<float>(cu), 1);
      if (poly.size() >= 3) ClipPolygon(poly, tmp, 0, static_cast<float>(cu + 1), -1);
      if (poly.size() >= 3) ClipPolygon(poly, tmp, 1, static_cast<float>(cv), 1);
      if (poly.size() >= 3) ClipPolygon(poly, tmp, 1, static_cast<float>(cv + 1), -1);
      if (poly.size() < 3) continue;
      DrawVertex first = shifted(poly[0], cu, cv);
      for (size_t i = 1; i + 1 < poly.size(); ++i)
        EmitTriangle(first, shifted(poly[i], cu, cv), shifted(poly[i + 1], cu, cv));
    }
  }
}

void DrawContext::AddTriangles(Texture* tex, const DrawVertex* verts, int vertexCount, const int* indices,
                               int indexCount, bool repeat) {
  if (vertexCount <= 0 || indexCount < 3) return;
  Use(tex);
  if (!tex) repeat = false;
  bool wraps = false;
  if (repeat) {
    for (int i = 0; i < vertexCount && !wraps; ++i) wraps = Wraps(verts[i].uv);
  }
  if (wraps) {
    for (int t = 0; t + 2 < indexCount; t += 3) {
      int i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
      if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
      EmitTiled(verts[i0], verts[i1], verts[i2]);
      if (verts_.size() > kMaxBatchVertices) {
        Flush();
      }
    }
    return;
  }
  // The common case: project every vertex once and share them between triangles.
  if (verts_.size() + vertexCount > kMaxBatchVertices) {
    Flush();
  }
  int base = static_cast<int>(verts_.size());
  verts_.resize(verts_.size() + vertexCount);
  depth_.resize(vertexCount);
  valid_.resize(vertexCount);
  for (int i = 0; i < vertexCount; ++i) valid_[i] = Project(verts[i], verts_[base + i], depth_[i]);
  for (int t = 0; t + 2 < indexCount; t += 3) {
    int i0 = indices[t], i1 = indices[t + 1], i2 = indices[t + 2];
    if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount) continue;
    if (camera_) {
      if (!valid_[i0] || !valid_[i1] || !valid_[i2]) continue;
      if (depth_[i0] < near_ && depth_[i1] < near_ && depth_[i2] < near_) continue;
      if (depth_[i0] > far_ && depth_[i1] > far_ && depth_[i2] > far_) continue;
    }
    indices_.push_back(base + i0);
    indices_.push_back(base + i1);
    indices_.push_back(base + i2);
  }
}

void DrawContext::AddQuad(Texture* tex, const DrawVertex (&v)[4], bool repeat) {
  static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
  if (tex && !tex->shades.empty()) {
    bool wraps = false;
    for (const DrawVertex& c : v) wraps |= Wraps(c.uv);
    if (!(repeat && wraps)) {
      AddShaded(tex->shades, v);
      return;
    }
  }
  AddTriangles(tex, v, 4, kQuad, 6, repeat);
}

// Cut into bands at the knots' heights, each band's corners coloured by the picture at
// their own height: within a band the colour runs straight, as the texture's does. Each
// cut divides what is left of the quad in two along the same edges, so the two sides of
// a cut share their corners exactly and no seam opens between bands.
void DrawContext::AddShaded(const std::vector<Shade>& shades, const DrawVertex (&v)[4]) {
  Use(nullptr, true);
  std::vector<DrawVertex>& rest = poly_;
  std::vector<DrawVertex>& tmp = tmp_;
  rest.assign(v, v + 4);
  auto emit = [&](const std::vector<DrawVertex>& band) {
    if (band.size() < 3) return;
    DrawVertex c[3];
    auto shaded = [&](const DrawVertex& p) {
      DrawVertex q = p;
      q.color = Multiply(p.color, ShadeAt(shades, p.uv.y));
      return q;
    };
    c[0] = shaded(band[0]);
    for (size_t i = 1; i + 1 < band.size(); ++i) {
      c[1] = shaded(band[i]);
      c[2] = shaded(band[i + 1]);
      EmitTriangle(c[0], c[1], c[2]);
    }
  };
  for (const Shade& k : shades) {
    if (rest.size() < 3) return;
    band_ = rest;
    ClipPolygon(band_, tmp, 1, k.v, -1);
    emit(band_);
    ClipPolygon(rest, tmp, 1, k.v, 1);
  }
  emit(rest);
}

}  // namespace engine
