// Drawing cost of the engine against the same picture drawn straight with SDL, batched
// by hand as a careful programmer would (one geometry call per texture: sprites, lines,
// meshes), in one run: 1,000 textured sprites, 50 lines and 10 meshes on a 1280x720
// offscreen target. Each frame ends by reading one pixel back, so that the renderer has
// really drawn. The two are run interleaved, frame by frame in alternating order, and
// timed by the main thread's CPU time (without a display SDL draws on that thread), so
// that other work on a shared machine weighs on both alike. The last line printed is
// the ratio of the medians (goal: at most 1.2).

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>


#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.hpp"
#include "engine/core/random.hpp"
#include "engine/core/runtime.hpp"
#include "engine/input/input.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/line_drawer.hpp"
#include "engine/render/mesh_drawer.hpp"
#include "engine/render/render_device.hpp"
#include "engine/render/render_system.hpp"
#include "engine/render/sprite_drawer.hpp"

using namespace engine;
#include "bench/support/thread_clock.hpp"

using bench::Median;
using bench::ThreadSeconds;

namespace {

constexpr int kW = 1280, kH = 720;
constexpr int kSprites = 1000, kLines = 50, kMeshes = 10;
constexpr int kLinePoints = 8, kMeshSides = 32;
constexpr float kPpu = kH / 10.0f;  // orthographic size 5
const char* kSpriteArt = "art/props/crate.svg";
const char* kMeshArt = "art/props/ground.svg";

struct Scene {
  std::unique_ptr<Runtime> rt;
  std::shared_ptr<RenderDevice> device;
  SDL_Texture* target = nullptr;
  // What the direct path draws: the same shapes, already in screen pixels.
  struct Quad {
    SDL_FPoint centre;
    float half;   // pixels
    float angle;  // radians, counter-clockwise on screen
  };
  std::vector<Quad> quads;
  std::vector<SDL_Vertex> spriteVerts, lineVerts, meshVerts;
  std::vector<int> spriteIdx, meshIdx;
  int spritePx = 0, meshPx = 0;
};

Scene* g_scene = nullptr;

SDL_FPoint ToScreen(Vec3 p) { return {kW * 0.5f + p.x * kPpu, kH * 0.5f - p.y * kPpu}; }
SDL_FPoint Uv(const Texture& t, float u, float v) { return {t.u0 + u * t.us, t.v0 + v * t.vs}; }
SDL_Color ToColor(Color c) {
  auto b = [](float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
  return {b(c.r), b(c.g), b(c.b), b(c.a)};
}

bool Build(Scene& s) {
  s.rt = std::make_unique<Runtime>();
  s.rt->random().Seed(7);
  Input::SetScreenSize(kW, kH);
  std::string err;
  s.device = RenderDevice::CreateOffscreen(kW, kH, &err);
  if (!s.device) {
    std::fprintf(stderr, "no offscreen renderer: %s\n", err.c_str());
    return false;
  }
  SDL_Renderer* r = s.device->renderer();
  s.target = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, kW, kH);
  if (!s.target) return false;

  Object* camObj = s.rt->CreateObject("Camera");
  camObj->transform().SetPosition({0, 0, -10});
  camObj->AddComponent<Camera>()->backgroundColor = Color::Black();

  RandomState& rnd = s.rt->random();
  const float halfW = 5.0f * kW / kH;
  float spriteSize = 0.4f;
  for (int i = 0; i < kSprites; ++i) {
    Object* o = s.rt->CreateObject("Sprite");
    Vec3 p{rnd.Range(-halfW, halfW), rnd.Range(-5.0f, 5.0f), 0};
    float angle = rnd.Range(0.0f, 360.0f);
    o->transform().SetPosition(p);
    o->transform().SetEulerAngles({0, 0, angle});
    auto* sd = o->AddComponent<SpriteDrawer>();
    sd->sprite = kSpriteArt;
    sd->size = {spriteSize, spriteSize};
    s.quads.push_back({ToScreen(p), spriteSize * kPpu * 0.5f, angle * kDeg2Rad});
    int b = 4 * i;
    s.spriteIdx.insert(s.spriteIdx.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
  }
  s.spriteVerts.resize(4 * s.quads.size());
  for (int i = 0; i < kLines; ++i) {
    auto* ld = s.rt->CreateObject("Line")->AddComponent<LineDrawer>();
    ld->sortingOrder = 1;
    ld->SetWidth(0.05f, 0.05f);
    ld->SetColors({1, 0.2f, 0.2f, 1}, {0.2f, 0.4f, 1, 1});
    float y = rnd.Range(-5.0f, 5.0f);
    std::vector<Vec3> pts;
    for (int k = 0; k < kLinePoints; ++k) pts.push_back({-halfW + k * (2 * halfW / (kLinePoints - 1)), y + rnd.Range(-0.5f, 0.5f), 0});
    ld->SetPositions(pts);
    for (int k = 0; k + 1 < kLinePoints; ++k) {
      Vec2 d = (pts[k + 1] - pts[k]).xy().Normalized();
      Vec3 n{-d.y * 0.025f, d.x * 0.025f, 0};
      Color c0 = Color::Lerp(ld->startColor, ld->endColor, k / float(kLinePoints - 1));
      Color c1 = Color::Lerp(ld->startColor, ld->endColor, (k + 1) / float(kLinePoints - 1));
      SDL_Vertex a{ToScreen(pts[k] + n), ToColor(c0), {0, 0}}, b{ToScreen(pts[k] - n), ToColor(c0), {0, 0}};
      SDL_Vertex c{ToScreen(pts[k + 1] + n), ToColor(c1), {0, 0}}, e{ToScreen(pts[k + 1] - n), ToColor(c1), {0, 0}};
      s.lineVerts.insert(s.lineVerts.end(), {a, b, e, a, e, c});
    }
  }
  for (int i = 0; i < kMeshes; ++i) {
    Object* o = s.rt->CreateObject("Mesh");
    Vec3 centre{rnd.Range(-halfW + 1, halfW - 1), rnd.Range(-4.0f, 4.0f), 0};
    o->transform().SetPosition(centre);
    auto* md = o->AddComponent<MeshDrawer>();
    md->sortingOrder = 2;
    md->texture = kMeshArt;
    Mesh& m = md->mesh;
    m.vertices.push_back({0, 0, 0});
    m.uv.push_back({0.5f, 0.5f});
    for (int k = 0; k < kMeshSides; ++k) {
      float a = k * 2 * kPi / kMeshSides;
      m.vertices.push_back({std::cos(a), std::sin(a), 0});
      m.uv.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
    }
    for (int k = 0; k < kMeshSides; ++k) m.triangles.insert(m.triangles.end(), {0, 1 + (k + 1) % kMeshSides, 1 + k});
    int base = static_cast<int>(s.meshVerts.size());
    for (size_t v = 0; v < m.vertices.size(); ++v)
      s.meshVerts.push_back({ToScreen(m.vertices[v] + centre), {255, 255, 255, 255}, {m.uv[v].x, 1 - m.uv[v].y}});
    for (int idx : m.triangles) s.meshIdx.push_back(base + idx);
  }
  // The same textures for both paths, rasterised as the engine does for these sizes.
  s.spritePx = static_cast<int>(std::ceil(spriteSize * kPpu));
  s.meshPx = static_cast<int>(std::ceil(2 * kPpu));
  Texture* mesh = s.device->ImageTexture(kMeshArt, s.meshPx, s.meshPx);
  if (!s.device->ImageTexture(kSpriteArt, s.spritePx, s.spritePx) || !mesh) return false;
  // Small pictures may share a texture page: coordinates go to the picture's place in it
  // (the raster stays where it is while it is drawn every frame).
  for (SDL_Vertex& m : s.meshVerts) m.tex_coord = Uv(*mesh, m.tex_coord.x, m.tex_coord.y);
  s.rt->Frame(1.0 / 60);
  return true;
}

void Sync(SDL_Renderer* r) {
  Uint32 px;
  SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
  benchmark::DoNotOptimize(px);
}

void EngineOnce(Scene& s) {
  s.rt->GetSystem<RenderSystem>().RenderFrame(*s.device, kW, kH);
  Sync(s.device->renderer());
}

void DirectOnce(Scene& s) {
  SDL_Renderer* r = s.device->renderer();
  Texture* sprite = s.device->ImageTexture(kSpriteArt, s.spritePx, s.spritePx);
  Texture* mesh = s.device->ImageTexture(kMeshArt, s.meshPx, s.meshPx);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  // Every sprite's corners turned and placed, then one call for all of them.
  for (size_t i = 0; i < s.quads.size(); ++i) {
    const Scene::Quad& q = s.quads[i];
    float c = std::cos(q.angle) * q.half, sn = std::sin(q.angle) * q.half;
    // Screen y points down: a counter-clockwise turn negates the sine's share of y.
    const float dx[4] = {-c + sn, c + sn, c - sn, -c - sn}, dy[4] = {sn + c, -sn + c, -sn - c, sn - c};
    static const float u[4] = {0, 1, 1, 0}, v[4] = {1, 1, 0, 0};
    for (int k = 0; k < 4; ++k)
      s.spriteVerts[4 * i + k] = {{q.centre.x + dx[k], q.centre.y + dy[k]}, {255, 255, 255, 255}, Uv(*sprite, u[k], v[k])};
  }
  SDL_RenderGeometry(r, sprite->sdl, s.spriteVerts.data(), static_cast<int>(s.spriteVerts.size()), s.spriteIdx.data(),
                     static_cast<int>(s.spriteIdx.size()));
  SDL_RenderGeometry(r, nullptr, s.lineVerts.data(), static_cast<int>(s.lineVerts.size()), nullptr, 0);
  SDL_RenderGeometry(r, mesh->sdl, s.meshVerts.data(), static_cast<int>(s.meshVerts.size()), s.meshIdx.data(),
                     static_cast<int>(s.meshIdx.size()));
  Sync(r);
}

double g_ratio = 0;

// One iteration: an engine frame and a direct frame, the order swapped every time.
void Interleaved(benchmark::State& state) {
  Scene& s = *g_scene;
  SDL_Renderer* r = s.device->renderer();
  SDL_SetRenderTarget(r, s.target);
  std::vector<double> engine, direct;
  bool engineFirst = true;
  for (auto _ : state) {
    for (int k = 0; k < 2; ++k) {
      bool isEngine = (k == 0) == engineFirst;
      double t0 = ThreadSeconds();
      if (isEngine) EngineOnce(s);
      else DirectOnce(s);
      (isEngine ? engine : direct).push_back(ThreadSeconds() - t0);
    }
    engineFirst = !engineFirst;
  }
  SDL_SetRenderTarget(r, nullptr);
  double e = Median(engine), d = Median(direct);
  state.counters["engine_ms"] = e * 1e3;
  state.counters["direct_ms"] = d * 1e3;
  state.counters["drawables"] = static_cast<double>(s.rt->GetSystem<RenderSystem>().drawerCount());
  g_ratio = d > 0 ? e / d : 0;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  Scene scene;
  g_scene = &scene;
  if (!Build(scene)) return 1;
  benchmark::RegisterBenchmark("render/engine_and_direct_interleaved", Interleaved)
      ->Unit(benchmark::kMillisecond)
      ->MinTime(4);
  benchmark::RunSpecifiedBenchmarks();
  SDL_DestroyTexture(scene.target);
  scene.rt.reset();
  scene.device.reset();
  benchmark::Shutdown();
  if (g_ratio <= 0) {
    std::printf("engine/hand-batched ratio: n/a\n");
    return 1;
  }
  std::printf("engine/hand-batched ratio (median main-thread CPU per frame): %.2f\n", g_ratio);
  return 0;
}
