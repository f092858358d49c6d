// Terrain and water costs. A water body 40 units wide (120 segments, 121 nodes, 120
// quads and triggers) with ten bodies falling in: the cost of one physics step of the
// whole world, against the same world without the water. And the ground's build of a
// 2,000-point outline (triangulation, mesh, line, solid outline).
#include <benchmark/benchmark.h>

#include <cmath>

#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/physics/edge_shape.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/physics/polygon_shape.hpp"
#include "engine/render/line_drawer.hpp"
#include "engine/render/mesh_drawer.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/resources.hpp"
#include "game/scenery/ground.hpp"
#include "game/scenery/triangulator.hpp"
#include "game/scenery/water.hpp"

namespace {

// range 1: with the water; 0: the same bodies and floor alone.
void BM_StepWithWater40Wide(benchmark::State& state) {
  engine::Runtime rt;
  rt.SetAssetsDir(RICOSHOT_ASSETS_DIR);
  engine::Resources::ClearCache();
  engine::Time::SetFixedDeltaTime(0.01f);
  engine::Object* floor = rt.CreateObject("Floor");
  floor->transform().SetPosition({0, -3, 0});
  floor->AddComponent<engine::BoxShape>()->SetSize({60, 1});
  game::Water* water = nullptr;
  if (state.range(0)) {
    engine::Object* pool = engine::Instantiate("Water", {0, 0, 0}, engine::Quat::Identity());
    pool->transform().Find("WaterLine")->gameObject().GetComponent<engine::BoxShape>()->SetSize({40, 2});
    water = pool->GetComponent<game::Water>();
  }
  auto drop = [&] {
    for (int i = 0; i < 10; ++i) {
      engine::Object* b = rt.CreateObject("Body");
      b->transform().SetPosition({-18.0f + 4 * i, 2.0f + 0.3f * i, 0});
      b->AddComponent<engine::PhysicsBody>();
      b->AddComponent<engine::BoxShape>()->SetSize({0.4f, 0.4f});
    }
  };
  rt.Frame(0.01);
  drop();
  int frames = 0;
  for (auto _ : state) {
    rt.Frame(0.01);  // one frame, one physics step
    if (++frames % 300 == 0) {
      state.PauseTiming();
      for (engine::Object* o : rt.AllObjects(false))
        if (o->name() == "Body") rt.DestroyImmediate(o);
      drop();  // ten more falling in
      state.ResumeTiming();
    }
  }
  if (water && water->segmentCount() != 120) state.SkipWithError("expected 120 segments");
  state.counters["segments"] = water ? water->segmentCount() : 0;
}
BENCHMARK(BM_StepWithWater40Wide)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A wavy hill of n points: a simple outline, the worst case for ear clipping's search.
std::vector<engine::Vec2> Hill(int n) {
  std::vector<engine::Vec2> pts;
  pts.push_back({0, -5});
  for (int i = 0; i < n - 2; ++i) {
    const float x = 100.0f * i / (n - 3);
    pts.push_back({x, 2 + std::sin(x * 0.7f) + 0.3f * std::sin(x * 5.3f)});
  }
  pts.push_back({100, -5});
  return pts;
}

void BM_Triangulate(benchmark::State& state) {
  const std::vector<engine::Vec2> pts = Hill(static_cast<int>(state.range(0)));
  size_t tris = 0;
  for (auto _ : state) {
    game::Triangulator t(pts);
    auto out = t.Triangulate();
    tris = out.size() / 3;
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["triangles"] = static_cast<double>(tris);
}
BENCHMARK(BM_Triangulate)->Arg(200)->Arg(2000)->Unit(benchmark::kMillisecond);

// range 1: with its solid outline (the physics layer splits it into convex pieces);
// 0: mesh and line only, to tell the two costs apart.
void BM_RedrawGround2000(benchmark::State& state) {
  engine::Runtime rt;
  engine::Object* g = rt.CreateObject("Ground");
  g->AddComponent<engine::EdgeShape>()->SetPoints(Hill(2000));
  if (state.range(0)) g->AddComponent<engine::PolygonShape>();
  g->AddComponent<engine::LineDrawer>();
  g->AddComponent<engine::MeshDrawer>();
  auto* ground = g->AddComponent<game::Ground>();
  rt.Frame(1.0 / 60.0);
  for (auto _ : state) ground->RedrawGround();
}
BENCHMARK(BM_RedrawGround2000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
