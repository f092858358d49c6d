// One blast in a level of 500 bodies: the blast enumerates every body of the scene and
// measures its distance, so its cost grows with the level. Compare with one frame of
// bench_core (1,000 objects with three behaviours each).
#include <benchmark/benchmark.h>

#include "engine/audio/audio_source.hpp"
#include "engine/core/object.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/physics/box_shape.hpp"
#include "engine/physics/physics_body.hpp"
#include "engine/scene/instantiate.hpp"
#include "engine/scene/resources.hpp"
#include "game/explosives/explosive.hpp"
#include "game/sound/sound_manager.hpp"

namespace {

engine::Object* Block(engine::Runtime& rt, engine::Vec2 at, engine::Vec2 size,
                      engine::BodyType type) {
  engine::Object* o = rt.CreateObject("Block");
  o->transform().SetPosition({at.x, at.y, 0});
  o->AddComponent<engine::PhysicsBody>()->SetBodyType(type);
  o->AddComponent<engine::BoxShape>()->SetSize(size);
  return o;
}

// range: 0 = the default radius of 5 (about a tenth of the bodies in range), 1 = a
// radius that takes in every body.
void BM_BlastIn500Bodies(benchmark::State& state) {
  engine::Runtime rt;
  rt.SetAssetsDir(RICOSHOT_ASSETS_DIR);
  engine::Resources::ClearCache();
  engine::Time::SetFixedDeltaTime(0.01f);
  engine::Object* sounds = rt.CreateObject("SoundManager");
  sounds->AddComponent<engine::AudioSource>();
  sounds->AddComponent<game::SoundManager>()->explosionSound = engine::AudioClip::Load("explosion");
  Block(rt, {0, -0.5f}, {120, 1}, engine::BodyType::Static);
  // 499 boxes in a wide field (the charge's own body makes 500).
  for (int i = 0; i < 499; ++i)
    Block(rt, {-50.0f + (i % 100), 0.5f + 1.2f * (i / 100)}, {0.9f, 0.9f},
          engine::BodyType::Dynamic);
  const engine::Template tnt = engine::Resources::LoadTemplate("TNT");
  const float radius = state.range(0) ? 200.0f : 5.0f;
  rt.Frame(1.0 / 60.0);
  for (auto _ : state) {
    state.PauseTiming();
    engine::Object* o = engine::Instantiate(tnt, engine::Vec3{0, 8, 0}, engine::Quat{});
    auto* e = o->GetComponent<game::Explosive>();
    e->explosionRadius = radius;
    state.ResumeTiming();
    e->Explode();
    state.PauseTiming();
    rt.Frame(1.0 / 60.0);  // removes the charge; the pushed boxes settle meanwhile
    state.ResumeTiming();
  }
  state.counters["bodies"] = 500;
}
BENCHMARK(BM_BlastIn500Bodies)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
