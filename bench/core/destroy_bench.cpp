// Destroying many objects in one frame (a level's debris, a scene's worth of pooled
// bullets): the cost per object must not grow with how many go at once.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/core/runtime.hpp"

namespace {

class Debris : public engine::Behaviour {
  RICO_COMPONENT(Debris, engine::Behaviour)
 public:
  int hits = 0;
  void OnUpdate() override { ++hits; }
};

void BM_DestroyInOneFrame(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  engine::Runtime rt;
  // A scene that stays: the doomed objects are not the only ones the runtime holds.
  for (int i = 0; i < 1000; ++i) rt.CreateObject("keep" + std::to_string(i))->AddComponent<Debris>();
  std::vector<engine::Object*> doomed;
  doomed.reserve(count);
  for (auto _ : state) {
    state.PauseTiming();
    doomed.clear();
    for (int i = 0; i < count; ++i) {
      engine::Object* o = rt.CreateObject("debris");
      o->AddComponent<Debris>();
      // every fourth piece carries a child (a shard of the shard)
      if (i % 4 == 0) rt.CreateObject("shard", &o->transform())->AddComponent<Debris>();
      doomed.push_back(o);
    }
    rt.Frame(1.0 / 60.0);
    state.ResumeTiming();
    for (engine::Object* o : doomed) rt.Destroy(o);
    rt.Frame(1.0 / 60.0);
  }
  state.counters["perObject"] =
      benchmark::Counter(static_cast<double>(count) * state.iterations(),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DestroyInOneFrame)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
