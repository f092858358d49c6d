// Destroying many objects in one frame (a level's debris, a scene's worth of pooled
// bullets): the cost per object must not grow with how many go at once, nor with how
// many sequences are running when they go.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/reflect.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/scheduler.hpp"

namespace {

class Debris : public engine::Behaviour {
  RICO_COMPONENT(Debris, engine::Behaviour)
 public:
  int hits = 0;
  void OnUpdate() override { ++hits; }
};

// A piece that waits in a sequence of its own from its first frame (a fuse, a fade).
class Fuse : public engine::Behaviour {
  RICO_COMPONENT(Fuse, engine::Behaviour)
 public:
  int burnt = 0;
  void OnStart() override { StartSequence("fuse", Burn()); }
  engine::Sequence Burn() {
    co_await engine::WaitSeconds{1000};
    ++burnt;
  }
};

// 1,000 kept objects and `count` doomed ones, each with a Piece (with shards, every
// fourth doomed one has a child that has one too). Made and started outside the timed
// part; timed: destroying the doomed ones and the frame that removes them.
template <class Piece>
void DestroyInOneFrame(benchmark::State& state, bool shards) {
  const int count = static_cast<int>(state.range(0));
  engine::Runtime rt;
  // A scene that stays: the doomed objects are not the only ones the runtime holds.
  for (int i = 0; i < 1000; ++i) rt.CreateObject("keep" + std::to_string(i))->AddComponent<Piece>();
  std::vector<engine::Object*> doomed;
  doomed.reserve(count);
  for (auto _ : state) {
    state.PauseTiming();
    doomed.clear();
    for (int i = 0; i < count; ++i) {
      engine::Object* o = rt.CreateObject("debris");
      o->AddComponent<Piece>();
      // every fourth piece carries a child (a shard of the shard)
      if (shards && i % 4 == 0) rt.CreateObject("shard", &o->transform())->AddComponent<Piece>();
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
  state.counters["running"] = static_cast<double>(rt.scheduler().sequenceCount());
}

void BM_DestroyInOneFrame(benchmark::State& state) { DestroyInOneFrame<Debris>(state, true); }
BENCHMARK(BM_DestroyInOneFrame)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same with a sequence running on every object, the kept ones included: ending the
// removed ones' sequences must cost each the same however many run.
void BM_DestroyWithRunningSequences(benchmark::State& state) { DestroyInOneFrame<Fuse>(state, false); }
BENCHMARK(BM_DestroyWithRunningSequences)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace
