// Drawing cost of the engine against the same picture drawn straight with SDL, in one
// run: 1,000 textured sprites, 50 lines and 10 meshes on a 1280x720 offscreen target.
// Each frame ends by reading one pixel back, so that the renderer has really drawn.
// The last line printed is the ratio of the two (goal: at most 1.2).

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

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
    SDL_FRect dst;
    double angle;
  };
  std::vector<Quad> quads;
  std::vector<SDL_Vertex> lineVerts, meshVerts;
  std::vector<int> meshIdx;
  SDL_Texture* spriteTex = nullptr;
  SDL_Texture* meshTex = nullptr;
};

Scene* g_scene = nullptr;

SDL_FPoint ToScreen(Vec3 p) { return {kW * 0.5f + p.x * kPpu, kH * 0.5f - p.y * kPpu}; }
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
    SDL_FPoint c = ToScreen(p);
    float px = spriteSize * kPpu;
    // SDL turns clockwise on screen; the engine's degrees turn counter-clockwise.
    s.quads.push_back({{c.x - px / 2, c.y - px / 2, px, px}, -angle});
  }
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
  s.spriteTex = s.device->ImageTexture(kSpriteArt, static_cast<int>(spriteSize * kPpu), static_cast<int>(spriteSize * kPpu))->sdl;
  s.meshTex = s.device->ImageTexture(kMeshArt, static_cast<int>(2 * kPpu), static_cast<int>(2 * kPpu))->sdl;
  s.rt->Frame(1.0 / 60);
  return true;
}

void Sync(SDL_Renderer* r) {
  Uint32 px;
  SDL_Rect one{0, 0, 1, 1};
  SDL_RenderReadPixels(r, &one, SDL_PIXELFORMAT_RGBA32, &px, 4);
  benchmark::DoNotOptimize(px);
}

void EngineFrame(benchmark::State& state) {
  Scene& s = *g_scene;
  SDL_Renderer* r = s.device->renderer();
  RenderSystem& rs = s.rt->GetSystem<RenderSystem>();
  SDL_SetRenderTarget(r, s.target);
  for (auto _ : state) {
    rs.RenderFrame(*s.device, kW, kH);
    Sync(r);
  }
  SDL_SetRenderTarget(r, nullptr);
  state.counters["drawables"] = static_cast<double>(rs.drawerCount());
}

void DirectFrame(benchmark::State& state) {
  Scene& s = *g_scene;
  SDL_Renderer* r = s.device->renderer();
  SDL_SetRenderTarget(r, s.target);
  for (auto _ : state) {
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    for (const auto& q : s.quads) SDL_RenderCopyExF(r, s.spriteTex, nullptr, &q.dst, q.angle, nullptr, SDL_FLIP_NONE);
    SDL_RenderGeometry(r, nullptr, s.lineVerts.data(), static_cast<int>(s.lineVerts.size()), nullptr, 0);
    SDL_RenderGeometry(r, s.meshTex, s.meshVerts.data(), static_cast<int>(s.meshVerts.size()), s.meshIdx.data(),
                       static_cast<int>(s.meshIdx.size()));
    Sync(r);
  }
  SDL_SetRenderTarget(r, nullptr);
}

class Collect : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0)
        seconds[run.run_name.function_name] = run.real_accumulated_time / static_cast<double>(run.iterations);
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
  benchmark::Initialize(&argc, argv);
  Scene scene;
  g_scene = &scene;
  if (!Build(scene)) return 1;
  benchmark::RegisterBenchmark("render/engine", EngineFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
  benchmark::RegisterBenchmark("render/direct", DirectFrame)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(2);
  Collect reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  double e = reporter.seconds["render/engine"], d = reporter.seconds["render/direct"];
  SDL_DestroyTexture(scene.target);
  scene.rt.reset();
  scene.device.reset();
  benchmark::Shutdown();
  if (e <= 0 || d <= 0) {
    std::printf("engine/direct ratio: n/a\n");
    return 1;
  }
  std::printf("engine/direct ratio: %.2f\n", e / d);
  return 0;
}
